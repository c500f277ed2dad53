package realjvm;

/**
 * A service's application: says it started with its arguments, leaves a non-daemon worker
 * running and returns from main, as servers do. Only a stop ends it; its shutdown hook says so.
 */
public final class Serves {
    public static void main(String[] args) {
        Runtime.getRuntime().addShutdownHook(new Thread() {
            @Override
            public void run() {
                System.out.println("hook ran");
            }
        });
        StringBuilder line = new StringBuilder("started");
        for (String arg : args) {
            line.append(' ').append(arg);
        }
        System.out.println(line);
        new Thread() {
            @Override
            public void run() {
                sleepForever();
            }
        }.start();
    }

    static void sleepForever() {
        while (true) {
            try {
                Thread.sleep(60000);
            } catch (InterruptedException e) {
                // a worker of a server goes on
            }
        }
    }
}
