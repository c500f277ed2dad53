package com.zarvo.maven;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

import org.codehaus.plexus.configuration.PlexusConfiguration;

/**
 * Reads project file settings written as XML in the plugin's configuration into the values the
 * project file holds: a table is a {@code Map} (in the order written), a list a {@code List}, and
 * a value a {@code String}, {@code Boolean} or {@code Long}.
 *
 * An element's name is the setting's name, or its {@code key} attribute where the name is no XML
 * name (message ids, key numbers, the empty language prefix). The entries of a list may have any
 * element name ({@code <argument>}, {@code <entry>}): only their order counts.
 */
final class SettingsReader {

    private SettingsReader() {}

    /** The value of the setting {@code element}, found at {@code path} in the project file. */
    static Object read(PlexusConfiguration element, String path) {
        if (SettingTypes.isList(path)) {
            if (element.getChildCount() == 0 && !text(element).isEmpty()) {
                // Taking the text as one entry would hide a list written on one line.
                throw new IllegalArgumentException("<" + path + "> is a list: write each entry as "
                        + "an element of its own, such as <entry>" + text(element) + "</entry>");
            }
            // Plain entries are text: no list holds flags or numbers ("true" may be an argument).
            List<Object> entries = new ArrayList<>();
            for (PlexusConfiguration entry : element.getChildren()) {
                entries.add(entry.getChildCount() > 0 ? readTable(entry, path + "[]") : text(entry));
            }
            return entries;
        }
        if (element.getChildCount() > 0 || (SettingTypes.isTable(path) && text(element).isEmpty())) {
            return readTable(element, path);
        }
        return scalar(element, path);
    }

    private static Map<String, Object> readTable(PlexusConfiguration element, String path) {
        Map<String, Object> table = new LinkedHashMap<>();
        boolean free = SettingTypes.isFreeTable(path);
        for (PlexusConfiguration child : element.getChildren()) {
            String key = keyOf(child);
            String childPath = path.isEmpty() ? key : path + "." + key;
            if (free && child.getChildCount() > 0) {
                throw new IllegalArgumentException("<" + childPath + "> holds elements, but the "
                        + "values of <" + path + "> are text");
            }
            Object value = free ? text(child) : read(child, childPath);
            if (table.put(key, value) != null) {
                // A map cannot hold both; TOML would refuse the second one too.
                throw new IllegalArgumentException("<" + childPath + "> is given twice");
            }
        }
        return table;
    }

    /** Text as a flag, an integer or a string, as the setting at {@code path} takes it. */
    private static Object scalar(PlexusConfiguration element, String path) {
        String text = text(element);
        if (text.equals("true") || text.equals("false")) {
            return Boolean.valueOf(text);
        }
        if (SettingTypes.isInteger(path) && text.matches("-?[0-9]{1,18}")) {
            return Long.valueOf(text);
        }
        return text;
    }

    private static String text(PlexusConfiguration element) {
        String value = element.getValue(null);
        return value == null ? "" : value;
    }

    static String keyOf(PlexusConfiguration element) {
        String key = element.getAttribute("key", null);
        return key != null ? key : element.getName();
    }
}
