package com.zarvo.maven;

import java.util.List;
import java.util.Map;

/**
 * Writes settings as a project file. Plain values and lists of a table come first, its
 * sub-tables after them under their own headers, since in TOML every key after a header belongs
 * to that header's table. Tables inside lists are written inline ({@code { archive = "a.jar" }}).
 */
final class TomlWriter {

    private final StringBuilder out = new StringBuilder();

    /** The project file for the top-level table {@code settings}. */
    static String write(Map<String, Object> settings) {
        TomlWriter writer = new TomlWriter();
        writer.table("", settings);
        return writer.out.toString();
    }

    private void table(String header, Map<String, Object> table) {
        if (!header.isEmpty()) {
            out.append(out.length() == 0 ? "" : "\n").append('[').append(header).append("]\n");
        }
        for (Map.Entry<String, Object> e : table.entrySet()) {
            if (!(e.getValue() instanceof Map)) {
                out.append(Toml.key(e.getKey())).append(" = ").append(value(e.getValue())).append('\n');
            }
        }
        for (Map.Entry<String, Object> e : table.entrySet()) {
            if (e.getValue() instanceof Map) {
                String name = Toml.key(e.getKey());
                table(header.isEmpty() ? name : header + "." + name, asTable(e.getValue()));
            }
        }
    }

    private static String value(Object value) {
        if (value instanceof String) {
            return Toml.string((String) value);
        }
        if (value instanceof List) {
            StringBuilder list = new StringBuilder("[");
            for (Object entry : (List<?>) value) {
                list.append(list.length() == 1 ? "" : ", ").append(value(entry));
            }
            return list.append(']').toString();
        }
        if (value instanceof Map) {
            StringBuilder inline = new StringBuilder("{ ");
            for (Map.Entry<String, Object> e : asTable(value).entrySet()) {
                inline.append(inline.length() == 2 ? "" : ", ")
                        .append(Toml.key(e.getKey())).append(" = ").append(value(e.getValue()));
            }
            return inline.append(" }").toString();
        }
        return String.valueOf(value);  // Boolean and Long print as TOML writes them
    }

    @SuppressWarnings("unchecked")
    private static Map<String, Object> asTable(Object value) {
        return (Map<String, Object>) value;
    }
}
