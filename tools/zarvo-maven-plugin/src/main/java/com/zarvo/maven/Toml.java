package com.zarvo.maven;

import java.util.List;
import java.util.Map;

/**
 * TOML's spelling of a project file: strings, keys, values and tables. Plain values and lists of a
 * table come first, its sub-tables after them under their own headers, since in TOML every key
 * after a header belongs to that header's table. Tables inside lists are written inline
 * ({@code { archive = "a.jar" }}).
 */
final class Toml {

    private final StringBuilder out = new StringBuilder();

    private Toml() {}

    /** The document for the top-level table {@code settings}. */
    static String document(Map<String, Object> settings) {
        Toml writer = new Toml();
        writer.table("", settings);
        return writer.out.toString();
    }

    /** A TOML basic string: quotes, backslashes and control characters escaped. */
    static String string(String text) {
        StringBuilder out = new StringBuilder("\"");
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\n': out.append("\\n"); break;
                case '\t': out.append("\\t"); break;
                case '\r': out.append("\\r"); break;
                default:
                    if (c < 0x20 || c == 0x7f) {
                        out.append(String.format("\\u%04X", (int) c));
                    } else {
                        out.append(c);
                    }
            }
        }
        return out.append('"').toString();
    }

    /** A key: bare where TOML allows it, quoted otherwise (message ids, names with dots). */
    static String key(String name) {
        return name.matches("[A-Za-z0-9_-]+") ? name : string(name);
    }

    private void table(String header, Map<String, Object> table) {
        if (!header.isEmpty()) {
            out.append(out.length() == 0 ? "" : "\n").append('[').append(header).append("]\n");
        }
        for (Map.Entry<String, Object> e : table.entrySet()) {
            if (!(e.getValue() instanceof Map)) {
                out.append(key(e.getKey())).append(" = ").append(value(e.getValue())).append('\n');
            }
        }
        for (Map.Entry<String, Object> e : table.entrySet()) {
            if (e.getValue() instanceof Map) {
                String name = key(e.getKey());
                table(header.isEmpty() ? name : header + "." + name, asTable(e.getValue()));
            }
        }
    }

    private static String value(Object value) {
        if (value instanceof String) {
            return string((String) value);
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
                        .append(key(e.getKey())).append(" = ").append(value(e.getValue()));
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
