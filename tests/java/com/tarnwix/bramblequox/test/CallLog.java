package com.tarnwix.bramblequox.test;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * What the native side called: one line per call, "name(signature) [arguments]", read back by
 * the native tests. Arguments are written by type: "text" (characters outside printable ASCII
 * as \\uXXXX), 7 for an int, 7L for a long, 0.5f for a float, true/false, {...} for arrays and
 * maps, null.
 */
public final class CallLog {
    private static final List<String> calls = new ArrayList<>();
    private static final List<WeakReference<Object>> watched = new ArrayList<>();

    private CallLog() {}

    public static synchronized void record(String method, String signature, Object... arguments) {
        StringBuilder line = new StringBuilder(method).append(signature).append(" [");
        for (int i = 0; i < arguments.length; ++i) {
            if (i > 0) line.append(", ");
            render(line, arguments[i]);
        }
        calls.add(line.append(']').toString());
    }

    /** The calls recorded since the last drain, oldest first. */
    public static synchronized String[] drain() {
        String[] result = calls.toArray(new String[0]);
        calls.clear();
        return result;
    }

    /** Remembers an object weakly, to learn later whether anything still holds it. */
    public static synchronized void watch(Object object) {
        watched.add(new WeakReference<>(object));
    }

    /** Collects garbage and tells how many watched objects are still held somewhere. */
    public static int watchedStillHeld() throws InterruptedException {
        for (int attempt = 0; attempt < 5; ++attempt) {
            System.gc();
            if (countHeld() == 0) break;
            Thread.sleep(20);
        }
        synchronized (CallLog.class) {
            int held = countHeld();
            watched.clear();
            return held;
        }
    }

    private static synchronized int countHeld() {
        int held = 0;
        for (WeakReference<Object> reference : watched)
            if (reference.get() != null) ++held;
        return held;
    }

    private static void render(StringBuilder out, Object value) {
        if (value == null) {
            out.append("null");
        } else if (value instanceof String) {
            out.append('"');
            for (char c : ((String) value).toCharArray()) {
                if (c == '"' || c == '\\') out.append('\\').append(c);
                else if (c < 0x20 || c > 0x7e) out.append(String.format("\\u%04x", (int) c));
                else out.append(c);
            }
            out.append('"');
        } else if (value instanceof Long) {
            out.append(value).append('L');
        } else if (value instanceof Float) {
            out.append(value).append('f');
        } else if (value instanceof String[]) {
            renderAll(out, (Object[]) value);
        } else if (value instanceof boolean[]) {
            boolean[] flags = (boolean[]) value;
            Object[] boxed = new Object[flags.length];
            for (int i = 0; i < flags.length; ++i) boxed[i] = flags[i];
            renderAll(out, boxed);
        } else if (value instanceof Map) {
            out.append('{');
            boolean first = true;
            for (Map.Entry<?, ?> entry : ((Map<?, ?>) value).entrySet()) {
                if (!first) out.append(", ");
                first = false;
                render(out, entry.getKey());
                out.append('=');
                render(out, entry.getValue());
            }
            out.append('}');
        } else {
            out.append(value);
        }
    }

    private static void renderAll(StringBuilder out, Object[] values) {
        out.append('{');
        for (int i = 0; i < values.length; ++i) {
            if (i > 0) out.append(", ");
            render(out, values[i]);
        }
        out.append('}');
    }
}
