package com.zarvo.maven;

import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;
import java.util.TreeSet;

import org.apache.maven.model.Plugin;
import org.apache.maven.model.PluginExecution;
import org.apache.maven.plugin.MojoExecution;
import org.apache.maven.plugin.MojoFailureException;
import org.apache.maven.plugin.descriptor.MojoDescriptor;
import org.apache.maven.plugin.descriptor.Parameter;
import org.apache.maven.project.MavenProject;
import org.codehaus.plexus.util.xml.Xpp3Dom;

/**
 * Refuses elements of the plugin's configuration that are no setting. Maven hands a plugin only
 * the elements it declares and drops the others without a word, so a misspelt table
 * ({@code <servce>}) would vanish with every setting inside it; zpack, which names unknown keys
 * inside the tables, never sees it. The check reads the configuration as the pom wrote it.
 */
final class ConfigurationNames {

    private ConfigurationNames() {}

    static void check(MavenProject project, MojoExecution execution) throws MojoFailureException {
        MojoDescriptor mojo = execution.getMojoDescriptor();
        Set<String> known = new TreeSet<>();
        for (Parameter parameter : mojo.getParameters()) {
            if (parameter.isEditable()) {
                known.add(parameter.getAlias() != null ? parameter.getAlias() : parameter.getName());
            }
        }
        Plugin plugin = project.getPlugin(mojo.getPluginDescriptor().getPluginLookupKey());
        if (plugin == null) {
            return;  // run from the command line without a <plugin> in the pom
        }
        List<Object> configurations = new ArrayList<>();
        configurations.add(plugin.getConfiguration());
        for (PluginExecution pluginExecution : plugin.getExecutions()) {
            if (pluginExecution.getId().equals(execution.getExecutionId())) {
                configurations.add(pluginExecution.getConfiguration());
            }
        }
        // Maven copies the plugin's configuration into each execution's: name each element once.
        Set<String> unknown = new LinkedHashSet<>();
        for (Object configuration : configurations) {
            if (configuration instanceof Xpp3Dom) {
                for (Xpp3Dom child : ((Xpp3Dom) configuration).getChildren()) {
                    if (!known.contains(child.getName()) && !isParameterName(mojo, child.getName())) {
                        unknown.add("<" + child.getName() + ">");
                    }
                }
            }
        }
        if (!unknown.isEmpty()) {
            throw new MojoFailureException("pom.xml: " + String.join(", ", unknown)
                    + ": not a setting of the zarvo plugin (expected one of: "
                    + String.join(", ", known) + ")");
        }
    }

    /** Maven accepts a parameter's field name beside its alias: so does the check. */
    private static boolean isParameterName(MojoDescriptor mojo, String name) {
        for (Parameter parameter : mojo.getParameters()) {
            if (parameter.isEditable() && parameter.getName().equals(name)) {
                return true;
            }
        }
        return false;
    }
}
