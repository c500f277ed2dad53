package realjvm;

/**
 * Writes numbered lines: COUNT lines of LENGTH characters to "out", "err" or "both" (the two
 * streams by turns, from two threads at once), then returns; with a fifth argument "wait" it then
 * runs on until the service stops it.
 */
public final class Writes {
    public static void main(String[] args) throws InterruptedException {
        final int count = Integer.parseInt(args[0]);
        final String stream = args[1];
        final int length = Integer.parseInt(args[2]);
        if (stream.equals("both")) {
            Thread err = new Thread() {
                @Override
                public void run() {
                    write(count, "err", length);
                }
            };
            err.start();
            write(count, "out", length);
            err.join();
        } else {
            write(count, stream, length);
        }
        if (args.length > 3 && args[3].equals("wait")) {
            while (true) {
                Thread.sleep(60000);
            }
        }
    }

    static void write(int count, String stream, int length) {
        for (int i = 1; i <= count; i++) {
            StringBuilder line = new StringBuilder(stream).append(" line ");
            String number = Integer.toString(i);
            for (int pad = number.length(); pad < 6; pad++) {
                line.append('0');
            }
            line.append(number).append(' ');
            while (line.length() < length) {
                line.append('x');
            }
            (stream.equals("err") ? System.err : System.out).println(line);
        }
    }
}
