package com.zarvo.maven;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

import org.apache.maven.artifact.Artifact;
import org.apache.maven.plugin.MojoExecutionException;
import org.apache.maven.plugin.MojoFailureException;
import org.apache.maven.project.MavenProject;

/** The jars the application runs with, copied where the executable's class path finds them. */
final class Libraries {

    private Libraries() {}

    /**
     * Copies the project's jar and its runtime dependencies into {@code lib}, in Maven's class
     * path order, and returns their file names in that order. Jars an earlier build left there
     * and that are no longer dependencies are removed: a directory scan would find them.
     */
    static List<String> copy(MavenProject project, File lib) throws MojoExecutionException, MojoFailureException {
        List<File> jars = new ArrayList<>();
        File own = project.getArtifact().getFile();
        if (own == null || !own.isFile()) {
            throw new MojoFailureException("zarvo: the project has no jar to pack (packaging \""
                    + project.getPackaging() + "\"; run the goal in the package phase of a jar project)");
        }
        jars.add(own);
        for (Artifact dependency : project.getArtifacts()) {
            if (!dependency.getArtifactHandler().isAddedToClasspath()) {
                continue;
            }
            File file = dependency.getFile();
            if (file == null || !file.isFile()) {
                throw new MojoFailureException("zarvo: the dependency " + dependency.getId()
                        + " is not packaged as a file (" + file + "): build it with \"package\" first");
            }
            jars.add(file);
        }

        List<String> names = new ArrayList<>();
        Set<String> lowerCase = new HashSet<>();
        try {
            Files.createDirectories(lib.toPath());
            for (File jar : jars) {
                String name = jar.getName();
                // Windows does not tell the names apart; the second would overwrite the first.
                if (!lowerCase.add(name.toLowerCase(java.util.Locale.ROOT))) {
                    throw new MojoFailureException("zarvo: two jars of the class path are both named "
                            + name + " in lib\\ (Windows ignores case)");
                }
                Files.copy(jar.toPath(), new File(lib, name).toPath(), StandardCopyOption.REPLACE_EXISTING);
                names.add(name);
            }
            File[] present = lib.listFiles();
            for (File file : present == null ? new File[0] : present) {
                if (file.isFile() && !lowerCase.contains(file.getName().toLowerCase(java.util.Locale.ROOT))
                        && file.getName().toLowerCase(java.util.Locale.ROOT).endsWith(".jar")) {
                    Files.delete(file.toPath());
                }
            }
        } catch (IOException e) {
            throw new MojoExecutionException("cannot copy the jars to " + lib + ": " + e.getMessage(), e);
        }
        return names;
    }
}
