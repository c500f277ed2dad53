package com.zarvo.maven;

import java.io.File;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

import org.apache.maven.plugin.AbstractMojo;
import org.apache.maven.plugin.MojoExecution;
import org.apache.maven.plugin.MojoExecutionException;
import org.apache.maven.plugin.MojoFailureException;
import org.apache.maven.plugins.annotations.LifecyclePhase;
import org.apache.maven.plugins.annotations.Mojo;
import org.apache.maven.plugins.annotations.Parameter;
import org.apache.maven.plugins.annotations.ResolutionScope;
import org.apache.maven.project.MavenProject;
import org.codehaus.plexus.configuration.PlexusConfiguration;

/**
 * Packs the project into a service executable: copies the project's jar and its runtime
 * dependencies to {@code lib\} in the build directory, writes a project file from the settings in
 * this plugin's configuration (or takes the one {@code <projectFile>} names) and runs zpack on it,
 * which writes {@code <Name>.exe} there, and {@code <Name>.msi} with an {@code <msi>} setting.
 */
@Mojo(name = "pack", defaultPhase = LifecyclePhase.PACKAGE,
        requiresDependencyResolution = ResolutionScope.RUNTIME, threadSafe = true)
public class PackMojo extends AbstractMojo {

    @Parameter(defaultValue = "${project}", readonly = true, required = true)
    private MavenProject project;

    @Parameter(defaultValue = "${mojoExecution}", readonly = true, required = true)
    private MojoExecution mojoExecution;

    /** zpack's path; without it the ZPACK environment variable, then the plugin's own dist/. */
    @Parameter(property = "zarvo.zpack")
    private File zpack;

    /** A project file to pack instead of the settings below. */
    @Parameter(property = "zarvo.projectFile")
    private File projectFile;

    /** The executable's file name without ".exe": by default the service's name, else the artifactId. */
    @Parameter(property = "zarvo.executableName")
    private String executableName;

    /** Leaves the goal out, as -Dzarvo.skip does on the command line. */
    @Parameter(property = "zarvo.skip", defaultValue = "false")
    private boolean skip;

    // The project file's settings, each under the name the project file gives it.
    @Parameter private PlexusConfiguration stub;
    @Parameter private PlexusConfiguration classpath;
    @Parameter private PlexusConfiguration modulepath;
    @Parameter private PlexusConfiguration product;
    @Parameter private PlexusConfiguration service;
    @Parameter private PlexusConfiguration application;
    @Parameter private PlexusConfiguration java;
    @Parameter(alias = "log") private PlexusConfiguration logSettings;
    @Parameter private PlexusConfiguration environment;
    @Parameter private PlexusConfiguration instance;
    @Parameter(alias = "native") private PlexusConfiguration nativeSettings;
    @Parameter private PlexusConfiguration launcher;
    @Parameter private PlexusConfiguration splash;
    @Parameter private PlexusConfiguration files;
    @Parameter private PlexusConfiguration messages;
    @Parameter private PlexusConfiguration languages;
    @Parameter private PlexusConfiguration keys;
    @Parameter private PlexusConfiguration msi;

    @Override
    public void execute() throws MojoExecutionException, MojoFailureException {
        if (skip) {
            getLog().info("zarvo: skipped (zarvo.skip)");
            return;
        }
        ConfigurationNames.check(project, mojoExecution);
        File buildDirectory = new File(project.getBuild().getDirectory());
        List<String> libraries = Libraries.copy(project, new File(buildDirectory, "lib"));

        ProjectFileWriter fromPom = new ProjectFileWriter(settings());
        if (projectFile != null && !fromPom.names().isEmpty()) {
            throw new MojoFailureException("<projectFile> names a project file, and the "
                    + "configuration has settings too (" + String.join(", ", fromPom.names())
                    + "): give the settings in one place");
        }
        String name = executableName(fromPom.serviceName());
        File toml;
        if (projectFile != null) {
            toml = projectFile;
        } else {
            // Beside the executable, so that relative paths mean the same to zpack and to the
            // launcher: both take them against the build directory.
            toml = new File(buildDirectory, name + ".toml");
            fromPom.write(toml, libraries, project.getVersion(), project.getOrganization());
        }

        Zpack program = Zpack.find(zpack, System.getenv("ZPACK"));
        File executable = new File(buildDirectory, name + ".exe");
        // zpack replaces the executable, but writes a package only with [msi]: one an earlier
        // build left must not pass for this build's.
        for (String stale : new String[] {".msi", ".wxs"}) {
            new File(buildDirectory, name + stale).delete();
        }
        getLog().info("zarvo: " + program.program() + " " + toml + " -o " + executable);
        String output;
        try {
            output = program.run(Arrays.asList(toml.getAbsolutePath(), "-o",
                    executable.getAbsolutePath()), buildDirectory);
        } catch (MojoFailureException e) {
            if (projectFile != null) {
                throw e;
            }
            // zpack names the file it read: say where that file came from.
            throw new MojoFailureException(e.getMessage() + "\n(" + toml.getName() + " is the "
                    + "project file written from this plugin's configuration in pom.xml; each "
                    + "setting there has the name zpack gives above)");
        }
        for (String line : output.split("\r?\n")) {
            if (!line.isEmpty()) {
                getLog().info(line);
            }
        }
    }

    /**
     * Each setting's element under the name the project file gives it, in the project file's
     * order of tables.
     */
    private Map<String, PlexusConfiguration> settings() {
        Map<String, PlexusConfiguration> given = new LinkedHashMap<>();
        given.put("stub", stub);
        given.put("classpath", classpath);
        given.put("modulepath", modulepath);
        given.put("product", product);
        given.put("service", service);
        given.put("application", application);
        given.put("java", java);
        given.put("log", logSettings);
        given.put("environment", environment);
        given.put("instance", instance);
        given.put("native", nativeSettings);
        given.put("launcher", launcher);
        given.put("splash", splash);
        given.put("files", files);
        given.put("messages", messages);
        given.put("languages", languages);
        given.put("keys", keys);
        given.put("msi", msi);
        return given;
    }

    /** {@code <executableName>}, else the service's name, else the artifactId. */
    private String executableName(String serviceName) throws MojoFailureException {
        String name = executableName != null ? executableName : serviceName;
        if (name == null) {
            name = project.getArtifactId();
        }
        if (name.isEmpty() || !name.matches("[^\\\\/:*?\"<>|]+")) {
            throw new MojoFailureException("zarvo: the executable's name \"" + name
                    + "\" cannot be a file name: set <executableName>");
        }
        return name;
    }
}
