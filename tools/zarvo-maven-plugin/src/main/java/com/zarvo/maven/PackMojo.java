package com.zarvo.maven;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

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

        Map<String, Object> settings = settings();
        if (projectFile != null && !settings.isEmpty()) {
            throw new MojoFailureException("<projectFile> names a project file, and the "
                    + "configuration has settings too (" + String.join(", ", settings.keySet())
                    + "): give the settings in one place");
        }
        String name = executableName(settings);
        File toml;
        if (projectFile != null) {
            toml = projectFile;
        } else {
            // Beside the executable, so that relative paths mean the same to zpack and to the
            // launcher: both take them against the build directory.
            toml = new File(buildDirectory, name + ".toml");
            write(toml, "# Written by the zarvo Maven plugin from its configuration in pom.xml at"
                    + " every build:\n# change the settings there.\n\n"
                    + TomlWriter.write(withDefaults(settings, libraries)));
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

    /** The settings given in the configuration, in the project file's order of tables. */
    private Map<String, Object> settings() throws MojoFailureException {
        Object[][] given = {
            {"stub", stub}, {"classpath", classpath}, {"modulepath", modulepath},
            {"product", product}, {"service", service}, {"application", application},
            {"java", java}, {"log", logSettings}, {"environment", environment},
            {"instance", instance}, {"native", nativeSettings}, {"launcher", launcher},
            {"splash", splash}, {"files", files}, {"messages", messages},
            {"languages", languages}, {"keys", keys}, {"msi", msi},
        };
        Map<String, Object> settings = new LinkedHashMap<>();
        try {
            for (Object[] setting : given) {
                if (setting[1] != null) {
                    settings.put((String) setting[0],
                            SettingsReader.read((PlexusConfiguration) setting[1], (String) setting[0]));
                }
            }
        } catch (IllegalArgumentException e) {
            throw new MojoFailureException("zarvo: " + e.getMessage());
        }
        return settings;
    }

    /**
     * What the plugin adds to the configured settings: the jars it copied, first on the class path
     * (the configured entries follow them), and the product's version from the project's version
     * and its manufacturer from the organization, unless the configuration gives them.
     */
    private Map<String, Object> withDefaults(Map<String, Object> configured, List<String> libraries) {
        Map<String, Object> settings = new LinkedHashMap<>();
        if (configured.containsKey("stub")) {
            settings.put("stub", configured.get("stub"));
        }
        List<Object> entries = new ArrayList<>();
        for (String library : libraries) {
            Map<String, Object> entry = new LinkedHashMap<>();
            entry.put("archive", "lib\\" + library);
            entry.put("required", Boolean.TRUE);
            entries.add(entry);
        }
        Object more = configured.get("classpath");
        if (more instanceof List) {
            entries.addAll((List<?>) more);
        } else if (more != null) {
            entries.add(more);  // not a list: left for zpack to name
        }
        settings.put("classpath", entries);
        settings.putAll(configured);
        settings.put("classpath", entries);

        Map<String, Object> productTable = tableOf(settings, "product");
        if (productTable != null) {
            String version = numericVersion(project.getVersion());
            if (version != null) {
                productTable.putIfAbsent("version", version);
            }
            if (project.getOrganization() != null && project.getOrganization().getName() != null) {
                productTable.putIfAbsent("manufacturer", project.getOrganization().getName());
            }
            if (productTable.isEmpty()) {
                settings.remove("product");
            }
        }
        return settings;
    }

    /**
     * The table {@code name} of {@code settings}, made when absent; null when the configuration
     * gave something else there (zpack then names it).
     */
    @SuppressWarnings("unchecked")
    private static Map<String, Object> tableOf(Map<String, Object> settings, String name) {
        Object value = settings.get(name);
        if (value == null) {
            Map<String, Object> table = new LinkedHashMap<>();
            settings.put(name, table);
            return table;
        }
        return value instanceof Map ? (Map<String, Object>) value : null;
    }

    /** "1.2.3" of "1.2.3-SNAPSHOT": the numbers a version resource holds, or null. */
    static String numericVersion(String version) {
        Matcher m = Pattern.compile("^[0-9]+(\\.[0-9]+){0,3}").matcher(version == null ? "" : version);
        return m.find() ? m.group() : null;
    }

    private String executableName(Map<String, Object> settings) throws MojoFailureException {
        String name = executableName;
        if (name == null && settings.get("service") instanceof Map) {
            Object serviceName = ((Map<?, ?>) settings.get("service")).get("name");
            if (serviceName instanceof String && !((String) serviceName).isEmpty()) {
                name = (String) serviceName;
            }
        }
        if (name == null) {
            name = project.getArtifactId();
        }
        if (name.isEmpty() || !name.matches("[^\\\\/:*?\"<>|]+")) {
            throw new MojoFailureException("zarvo: the executable's name \"" + name
                    + "\" cannot be a file name: set <executableName>");
        }
        return name;
    }

    private static void write(File file, String text) throws MojoExecutionException {
        try {
            Files.createDirectories(file.getParentFile().toPath());
            File partial = new File(file.getPath() + ".part");
            Files.write(partial.toPath(), text.getBytes(StandardCharsets.UTF_8));
            Files.move(partial.toPath(), file.toPath(), StandardCopyOption.REPLACE_EXISTING);
        } catch (IOException e) {
            throw new MojoExecutionException("cannot write " + file + ": " + e.getMessage(), e);
        }
    }
}
