package com.example.mavenhello;

import org.apache.commons.lang3.ArrayUtils;

/**
 * The Maven example's service: greets with its arguments, then runs until the service is stopped.
 * The launcher's runtime ends it through System.exit when the service is asked to stop, so the
 * shutdown hook says goodbye. ArrayUtils comes from a dependency, which the plugin copies to
 * lib\ beside the executable and puts on its class path.
 */
public final class Hello {

    private Hello() {}

    public static void main(String[] args) throws InterruptedException {
        StringBuilder arguments = new StringBuilder();
        for (String arg : args) {
            arguments.append(' ').append(arg);
        }
        System.out.println("Hello from the zarvo Maven example. " + ArrayUtils.getLength(args)
                + " arguments:" + arguments);
        Runtime.getRuntime().addShutdownHook(
                new Thread(() -> System.out.println("Goodbye: the service was asked to stop.")));
        while (true) {
            Thread.sleep(60_000);
        }
    }
}
