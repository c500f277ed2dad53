package com.zarvo.runtime;

import java.io.IOException;
import java.io.OutputStream;

/**
 * System.err or System.out into a log file the native launcher opened and keeps: it creates the
 * file private, never writes through a link, lets no other process write to it, and rolls it by
 * start, size and day. This stream only hands it the bytes, at once (no buffer here), so nothing
 * is lost when the launcher ends the process right after an uncaught exception.
 */
final class NativeLog extends OutputStream {

    static final int ERR = 0;
    static final int OUT = 1;

    /** What {@link #target} says when the launcher has no log natives (an older one, plain java). */
    static final int NO_NATIVES = -2;

    private final int stream;

    NativeLog(int stream) {
        this.stream = stream;
    }

    /**
     * The number of the file the launcher opened for {@code stream} (the same for both streams
     * when they share a file), -1 when it leaves the stream where it is (it said why on
     * standard error), or {@link #NO_NATIVES}.
     */
    static int target(int stream) {
        try {
            return target0(stream);
        } catch (UnsatisfiedLinkError e) {
            return NO_NATIVES;
        }
    }

    @Override
    public void write(int b) throws IOException {
        write(new byte[] {(byte) b}, 0, 1);
    }

    @Override
    public void write(byte[] b, int off, int len) throws IOException {
        if (!write0(stream, b, off, len)) {
            throw new IOException("the log file did not take the output");
        }
    }

    private static native int target0(int stream);

    private static native boolean write0(int stream, byte[] b, int off, int len);
}
