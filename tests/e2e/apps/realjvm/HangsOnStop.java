package realjvm;

/**
 * A service's application whose stop never ends: its shutdown hook waits for something that
 * never comes. Says "started", and "hook began" when the stop reaches it.
 */
public final class HangsOnStop {
    public static void main(String[] args) throws InterruptedException {
        Runtime.getRuntime().addShutdownHook(new Thread("hanging hook") {
            @Override
            public void run() {
                System.out.println("hook began");
                holdUpTheStop();
            }
        });
        System.out.println("started");
        while (true) {
            Thread.sleep(60000);
        }
    }

    static void holdUpTheStop() {
        while (true) {
            try {
                Thread.sleep(60000);
            } catch (InterruptedException e) {
                // a hook that never gives up
            }
        }
    }
}
