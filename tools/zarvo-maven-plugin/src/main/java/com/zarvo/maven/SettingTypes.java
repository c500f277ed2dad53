package com.zarvo.maven;

import java.util.Arrays;
import java.util.HashSet;
import java.util.Set;

/**
 * What XML cannot say about a project file setting: whether it is a list, a number, a table (when
 * it is empty), or a table whose keys are free names. Settings are named by their dotted path in
 * the project file ("service.stop_timeout"); an entry of a list adds "[]"
 * ("java.version_options[].options").
 *
 * Everything else follows from the XML itself: an element with child elements is a table, one
 * with text is a string, and the text "true" or "false" is a flag. zpack checks the rest (names,
 * ranges, which settings need which), so this list only has to be right, never complete: a setting
 * missing here reaches zpack as a string, and zpack names it if it wanted another type.
 */
final class SettingTypes {

    private SettingTypes() {}

    /** Settings whose value is a TOML array: each child element is one entry. */
    private static final Set<String> LISTS = new HashSet<>(Arrays.asList(
            "classpath", "modulepath",
            "service.dependencies",
            "application.arguments",
            "java.search", "java.vm_options", "java.version_options",
            "java.version_options[].options",
            "native.library_dirs",
            "msi.include", "msi.config_files",
            "files.include"));

    /** Settings that take an integer: digits are written as a TOML integer. */
    private static final Set<String> INTEGERS = new HashSet<>(Arrays.asList(
            "service.restart_delay_seconds", "service.restart_limit",
            "service.failure_reset_seconds", "service.preshutdown_timeout_seconds",
            "service.stop_timeout",
            "log.max_size", "log.keep",
            "splash.arg4", "splash.arg5", "splash.arg7", "splash.arg8",
            "splash.arg10", "splash.arg11", "splash.arg13", "splash.arg14"));

    /**
     * Tables whose keys are names the user chooses (variables, message ids, key numbers,
     * language prefixes): their values stay text, whatever they look like ("8080", "true").
     */
    private static final Set<String> FREE_TABLES = new HashSet<>(Arrays.asList(
            "environment", "messages", "keys", "languages.*"));

    static boolean isList(String path) {
        return LISTS.contains(path);
    }

    /**
     * True for a table of the project file: every top-level setting but {@code stub} and the lists
     * is one. An empty element ({@code <msi/>}) is then an empty table, so that zpack says what the
     * table lacks instead of refusing a text where a table belongs.
     */
    static boolean isTable(String path) {
        return path.indexOf('.') < 0 && !path.equals("stub") && !isList(path);
    }

    static boolean isInteger(String path) {
        return INTEGERS.contains(path);
    }

    /** True for the table at {@code path} when its keys are free names. */
    static boolean isFreeTable(String path) {
        return FREE_TABLES.contains(path) || FREE_TABLES.contains(parent(path) + ".*");
    }

    /** True for the table at {@code path} when it holds free tables ([languages.de]). */
    static boolean holdsFreeTables(String path) {
        return FREE_TABLES.contains(path + ".*");
    }

    private static String parent(String path) {
        int dot = path.lastIndexOf('.');
        return dot < 0 ? "" : path.substring(0, dot);
    }
}
