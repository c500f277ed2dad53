package com.zarvo.runtime;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.PrintStream;

/** Sends System.err and System.out to the log files the executable names. */
final class OutputRedirection {

    /** The process's own standard error, when System.err was sent to a file; else null. */
    private static PrintStream nativeErr;

    private OutputRedirection() {}

    /**
     * Writes the exception that ends main into the log file of System.err, when there is one, and
     * on the process's standard error, which gets System.err back: the exception then reaches the
     * file once and the console (or the service's event log entry) once. True when it did so; the
     * launcher then leaves the JVM's own description out. Without a log file nothing is written
     * here and the launcher has the JVM describe the exception as it always did.
     */
    static boolean reportUncaught(Throwable e) {
        if (nativeErr == null) {
            return false;
        }
        PrintStream file = System.err;
        printUncaught(file, e);
        System.setErr(nativeErr);
        printUncaught(nativeErr, e);
        return true;
    }

    private static void printUncaught(PrintStream stream, Throwable e) {
        String thread = Thread.currentThread().getName();
        stream.print("Exception in thread \"" + (thread == null ? "main" : thread) + "\" ");
        e.printStackTrace(stream);
        stream.flush();
    }

    /**
     * With a launcher that has the log natives, the launcher opened the files and writes them
     * (see {@link #applyNative}); the paths here serve a launcher without them.
     *
     * <p>An empty path leaves the stream alone. A path that still begins with '$' is a variable the
     * launcher could not resolve; opening it would create a file literally named "$..." in the
     * working directory, so the stream is left alone and a note goes to stderr. A file that cannot
     * be opened is reported the same way: losing the log is better than not starting the service.
     * A directory (what the launcher passes when redirection is on but no file is named: the
     * executable's directory) receives "error.log" or "output.log".
     */
    static void apply(String errorPath, String outputPath, boolean append) {
        if (NativeLog.target(NativeLog.ERR) != NativeLog.NO_NATIVES) {
            applyNative();
            return;
        }
        File errorFile = logFile(errorPath, "error.log");
        File outputFile = logFile(outputPath, "output.log");
        PrintStream err = open("stderr", errorPath, errorFile, append);
        PrintStream out;
        if (err != null && sameFile(errorFile, outputFile)) {
            // One stream for both: two streams on one file would overwrite each other's lines.
            out = err;
        } else {
            out = open("stdout", outputPath, outputFile, append);
        }
        install(err, out);
    }

    /**
     * The launcher opened the log files and writes them itself: the streams go through
     * {@link NativeLog}, one stream for both when they share a file, so that neither splits the
     * other's lines. A stream the launcher left alone stays where it is.
     */
    private static void applyNative() {
        int errTarget = NativeLog.target(NativeLog.ERR);
        int outTarget = NativeLog.target(NativeLog.OUT);
        PrintStream err = errTarget < 0 ? null : new PrintStream(new NativeLog(NativeLog.ERR), true);
        PrintStream out;
        if (outTarget < 0) {
            out = null;
        } else if (outTarget == errTarget) {
            out = err;
        } else {
            out = new PrintStream(new NativeLog(NativeLog.OUT), true);
        }
        install(err, out);
    }

    private static void install(PrintStream err, PrintStream out) {
        if (err != null) {
            nativeErr = System.err;
            System.setErr(err);
        }
        if (out != null) {
            System.setOut(out);
        }
    }

    /** The file a log path names, or null when the stream stays where it is. */
    private static File logFile(String path, String defaultName) {
        if (path.isEmpty() || path.charAt(0) == '$') {
            return null;
        }
        char last = path.charAt(path.length() - 1);
        if (last == '/' || last == '\\' || new File(path).isDirectory()) {
            return new File(path, defaultName);
        }
        return new File(path);
    }

    private static PrintStream open(String streamName, String path, File file, boolean append) {
        if (file == null) {
            if (!path.isEmpty()) {
                System.err.println("zarvo: " + streamName + " is not redirected: the log path "
                        + path + " holds an unresolved variable");
            }
            return null;
        }
        File parent = file.getAbsoluteFile().getParentFile();
        if (parent != null) {
            parent.mkdirs();  // the launcher does not create log directories
        }
        try {
            // Unbuffered below the PrintStream: every print reaches the file at once, so nothing
            // is lost when the launcher ends the process right after an uncaught exception.
            return new PrintStream(new FileOutputStream(file, append), true);
        } catch (IOException e) {
            System.err.println("zarvo: " + streamName + " is not redirected: cannot open " + file
                    + " (" + e.getMessage() + ")");
            return null;
        }
    }

    private static boolean sameFile(File a, File b) {
        if (a == null || b == null) {
            return false;
        }
        try {
            return a.getCanonicalFile().equals(b.getCanonicalFile());
        } catch (IOException e) {
            return a.getAbsoluteFile().equals(b.getAbsoluteFile());
        }
    }
}
