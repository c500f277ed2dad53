package realjvm;

/** A main class whose static initialiser takes longer than any stop may wait for. */
public final class SlowToInitialise {
    static {
        Runtime.getRuntime().addShutdownHook(new Thread() {
            @Override
            public void run() {
                System.out.println("hook ran");
            }
        });
        System.out.println("initialising");
        Serves.sleepForever();
    }

    public static void main(String[] args) {
        System.out.println("main ran");
    }
}
