package com.zarvo.runtime;

import java.io.PrintStream;

/**
 * Service mode: the service host gives a stopping application a fixed time and then ends it with
 * every process it started. Shortly before that deadline this writes the stack of every live
 * thread to System.err, so that the application's error log (or the service's event log entry,
 * which shows its last output) says where the stop was held up: a shutdown hook that waits for a
 * lock, a non-daemon thread that never ends.
 */
final class StopDeadline {

    /** How long before the deadline the stacks are written; at most half of the time given. */
    static final long LEAD_MILLIS = 2000;

    private StopDeadline() {}

    /** Starts the watch for a stop that the host ends after {@code timeoutMillis}. */
    static void watch(long timeoutMillis) {
        long lead = Math.min(LEAD_MILLIS, timeoutMillis / 2);
        Thread watch = new Thread(() -> {
            try {
                Thread.sleep(timeoutMillis - lead);
            } catch (InterruptedException e) {
                return;
            }
            writeThreads(System.err, timeoutMillis, lead);
        }, "zarvo-stop-deadline");
        // Daemon: an application that stops in time must not wait for this thread.
        watch.setDaemon(true);
        watch.start();
    }

    /** Every live thread but the calling one, with its state and stack, in one write. */
    static void writeThreads(PrintStream err, long timeoutMillis, long leftMillis) {
        StringBuilder text = new StringBuilder();
        text.append("zarvo: the application has not stopped ").append(timeoutMillis - leftMillis)
                .append(" ms after the stop request; the service ends it in ").append(leftMillis)
                .append(" ms. Its threads:\n");
        for (Thread thread : liveThreads()) {
            if (thread == Thread.currentThread()) {
                continue;
            }
            text.append('"').append(thread.getName()).append('"')
                    .append(thread.isDaemon() ? " daemon " : " ").append(thread.getState())
                    .append('\n');
            for (StackTraceElement frame : thread.getStackTrace()) {
                text.append("\tat ").append(frame).append('\n');
            }
        }
        text.append("zarvo: end of the threads\n");
        err.print(text);
        err.flush();
    }

    /**
     * The threads of the root thread group and its sub-groups: all of them, the JVM's own
     * included. (Thread.getAllStackTraces would do the same on most runtimes, but not on all.)
     */
    private static Thread[] liveThreads() {
        ThreadGroup root = Thread.currentThread().getThreadGroup();
        while (root.getParent() != null) {
            root = root.getParent();
        }
        // The count is an estimate: room for a few more that start meanwhile.
        Thread[] threads = new Thread[root.activeCount() + 16];
        int count = root.enumerate(threads, true);
        Thread[] live = new Thread[count];
        System.arraycopy(threads, 0, live, 0, count);
        return live;
    }
}
