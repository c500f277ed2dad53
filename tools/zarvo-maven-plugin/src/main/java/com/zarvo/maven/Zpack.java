package com.zarvo.maven;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Properties;

import org.apache.maven.plugin.MojoExecutionException;
import org.apache.maven.plugin.MojoFailureException;

/** Finds zpack and runs it. */
final class Zpack {

    private final File program;

    private Zpack(File program) {
        this.program = program;
    }

    File program() {
        return program;
    }

    /**
     * zpack from, first match wins: the plugin's configuration, the ZPACK environment variable,
     * the dist/ of the checkout the plugin was built in. The first two must name a program that
     * exists: a wrong path there is a mistake to report, not a reason to take another zpack.
     */
    static Zpack find(File configured, String environment) throws MojoExecutionException {
        if (configured != null) {
            return existing(configured, "the plugin's <zpack> setting");
        }
        if (environment != null && !environment.isEmpty()) {
            return existing(new File(environment), "the ZPACK environment variable");
        }
        String dist = buildDist();
        List<String> tried = new ArrayList<>();
        if (dist != null) {
            for (String name : new String[] {"zpack", "zpack.exe"}) {
                File candidate = new File(dist, name);
                if (candidate.isFile()) {
                    return new Zpack(candidate.getAbsoluteFile());
                }
                tried.add(candidate.getPath());
            }
        }
        throw new MojoExecutionException("zpack not found: set <zpack> in the plugin's "
                + "configuration or the ZPACK environment variable to its path"
                + (tried.isEmpty() ? "" : " (not in the dist/ the plugin was built beside: "
                        + String.join(", ", tried) + ")"));
    }

    private static Zpack existing(File file, String source) throws MojoExecutionException {
        if (!file.isFile()) {
            throw new MojoExecutionException("zpack not found at " + file + ", which " + source
                    + " names");
        }
        return new Zpack(file.getAbsoluteFile());
    }

    /** The dist/ directory recorded when the plugin was built, or null. */
    private static String buildDist() {
        try (InputStream in = Zpack.class.getResourceAsStream("build.properties")) {
            if (in == null) {
                return null;
            }
            Properties properties = new Properties();
            properties.load(in);
            String dist = properties.getProperty("dist");
            return dist == null ? null : new File(dist).getCanonicalPath();
        } catch (IOException e) {
            return null;
        }
    }

    /**
     * Runs zpack with {@code arguments} and returns what it printed. When zpack fails, its own
     * text (file, line, setting, what to do) becomes the build failure's message.
     */
    String run(List<String> arguments, File directory) throws MojoExecutionException, MojoFailureException {
        List<String> command = new ArrayList<>();
        command.add(program.getPath());
        command.addAll(arguments);
        ProcessBuilder builder = new ProcessBuilder(command).directory(directory).redirectErrorStream(true);
        String output;
        int exit;
        try {
            Process process = builder.start();
            process.getOutputStream().close();
            output = readAll(process.getInputStream());
            exit = process.waitFor();
        } catch (IOException e) {
            throw new MojoExecutionException("zpack could not be started (" + program + "): "
                    + e.getMessage(), e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new MojoExecutionException("interrupted while zpack ran", e);
        }
        if (exit != 0) {
            throw new MojoFailureException(output.trim().isEmpty()
                    ? "zpack failed with exit code " + exit + " and printed nothing"
                    : output.trim());
        }
        return output;
    }

    private static String readAll(InputStream in) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        byte[] buffer = new byte[8192];
        for (int n; (n = in.read(buffer)) > 0; ) {
            bytes.write(buffer, 0, n);
        }
        return new String(bytes.toByteArray(), StandardCharsets.UTF_8);
    }
}
