package com.zarvo.maven;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

import org.apache.maven.model.Organization;
import org.apache.maven.plugin.MojoExecutionException;
import org.apache.maven.plugin.MojoFailureException;
import org.codehaus.plexus.configuration.PlexusConfiguration;

/**
 * The pom-to-project step: the settings of the plugin's configuration in pom.xml become the
 * project file zpack packs. Each setting's XML is read into the value the project file holds
 * ({@link SettingsReader}), the plugin adds what it knows from the build (the jars it copied to
 * {@code lib\}, the product's version and manufacturer from the pom), and the whole is written in
 * TOML ({@link Toml}).
 */
final class ProjectFileWriter {

    private static final Pattern LEADING_NUMBERS = Pattern.compile("^[0-9]+(\\.[0-9]+){0,3}");

    private final Map<String, Object> settings = new LinkedHashMap<>();

    /**
     * Reads the configured settings: {@code given} holds each setting's element under the name
     * the project file gives it, in the project file's order of tables, null where the pom sets
     * nothing.
     */
    ProjectFileWriter(Map<String, PlexusConfiguration> given) throws MojoFailureException {
        try {
            for (Map.Entry<String, PlexusConfiguration> setting : given.entrySet()) {
                if (setting.getValue() != null) {
                    settings.put(setting.getKey(),
                            SettingsReader.read(setting.getValue(), setting.getKey()));
                }
            }
        } catch (IllegalArgumentException e) {
            throw new MojoFailureException("zarvo: " + e.getMessage());
        }
    }

    /** The names of the settings the configuration gives, in the project file's order. */
    Set<String> names() {
        return settings.keySet();
    }

    /** {@code <service><name>}, when the configuration gives a non-empty one; else null. */
    String serviceName() {
        Object service = settings.get("service");
        Object name = service instanceof Map ? ((Map<?, ?>) service).get("name") : null;
        return name instanceof String && !((String) name).isEmpty() ? (String) name : null;
    }

    /**
     * Writes the project file to {@code file}: the configured settings with the plugin's
     * additions ({@code libraries}, the jars copied to {@code lib\} in class path order; the
     * project's version and organization).
     */
    void write(File file, List<String> libraries, String projectVersion, Organization organization)
            throws MojoExecutionException {
        String text = "# Written by the zarvo Maven plugin from its configuration in pom.xml at"
                + " every build:\n# change the settings there.\n\n"
                + Toml.document(withAdditions(libraries, projectVersion, organization));
        try {
            Files.createDirectories(file.getParentFile().toPath());
            File partial = new File(file.getPath() + ".part");
            Files.write(partial.toPath(), text.getBytes(StandardCharsets.UTF_8));
            Files.move(partial.toPath(), file.toPath(), StandardCopyOption.REPLACE_EXISTING);
        } catch (IOException e) {
            throw new MojoExecutionException("cannot write " + file + ": " + e.getMessage(), e);
        }
    }

    /**
     * What the plugin adds to the configured settings: the jars it copied, first on the class path
     * (the configured entries follow them), and the product's version from the project's version
     * and its manufacturer from the organization, unless the configuration gives them.
     */
    private Map<String, Object> withAdditions(List<String> libraries, String projectVersion,
            Organization organization) {
        Map<String, Object> all = new LinkedHashMap<>();
        if (settings.containsKey("stub")) {
            all.put("stub", settings.get("stub"));
        }
        List<Object> entries = new ArrayList<>();
        for (String library : libraries) {
            Map<String, Object> entry = new LinkedHashMap<>();
            entry.put("archive", "lib\\" + library);
            entry.put("required", Boolean.TRUE);
            entries.add(entry);
        }
        Object more = settings.get("classpath");
        if (more instanceof List) {
            entries.addAll((List<?>) more);
        } else if (more != null) {
            entries.add(more);  // not a list: left for zpack to name
        }
        all.put("classpath", entries);
        all.putAll(settings);
        all.put("classpath", entries);

        Map<String, Object> productTable = tableOf(all, "product");
        if (productTable != null) {
            String version = numericVersion(projectVersion);
            if (version != null) {
                productTable.putIfAbsent("version", version);
            }
            if (organization != null && organization.getName() != null) {
                productTable.putIfAbsent("manufacturer", organization.getName());
            }
            if (productTable.isEmpty()) {
                all.remove("product");
            }
        }
        return all;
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
    private static String numericVersion(String version) {
        Matcher m = LEADING_NUMBERS.matcher(version == null ? "" : version);
        return m.find() ? m.group() : null;
    }
}
