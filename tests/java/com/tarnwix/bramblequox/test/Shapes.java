package com.tarnwix.bramblequox.test;

import java.util.LinkedHashMap;
import java.util.Map;

/**
 * One static method per argument shape the native side can call, each recording its call and
 * answering a fixed result, plus methods that help to check the bridge's own housekeeping.
 */
public final class Shapes {
    private Shapes() {}

    public static void none() { CallLog.record("none", "()V"); }
    public static void anInt(int value) { CallLog.record("anInt", "(I)V", value); }
    public static void aFloat(float value) { CallLog.record("aFloat", "(F)V", value); }
    public static void text(String text) { CallLog.record("text", "(Ljava/lang/String;)V", text); }

    public static void twoTexts(String text1, String text2) {
        CallLog.record("twoTexts", "(Ljava/lang/String;Ljava/lang/String;)V", text1, text2);
    }

    public static void textBool(String text, boolean value) {
        CallLog.record("textBool", "(Ljava/lang/String;Z)V", text, value);
    }

    public static void textLong(String text, long value) {
        CallLog.record("textLong", "(Ljava/lang/String;J)V", text, value);
    }

    public static void textInt(String text, int value) {
        CallLog.record("textInt", "(Ljava/lang/String;I)V", text, value);
    }

    public static void fourTextsLong(String a, String b, String c, String d, long value) {
        CallLog.record("fourTextsLong",
                "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V", a, b, c, d, value);
    }

    public static int intOfText(String text) {
        CallLog.record("intOfText", "(Ljava/lang/String;)I", text);
        return text.length() + 40;
    }

    public static int intOfTextBool(String text, boolean value) {
        CallLog.record("intOfTextBool", "(Ljava/lang/String;Z)I", text, value);
        return value ? -7 : 7;
    }

    public static boolean yes() {
        CallLog.record("yes", "()Z");
        return true;
    }

    public static boolean isOdd(int value) {
        CallLog.record("isOdd", "(I)Z", value);
        return (value & 1) != 0;
    }

    public static float ratio() {
        CallLog.record("ratio", "()F");
        return 0.75f;
    }

    public static String greeting() {
        CallLog.record("greeting", "()Ljava/lang/String;");
        return "h\u00e9llo \ud83d\udc3e";
    }

    public static void aMap(Map<String, String> entries) {
        CallLog.record("aMap", "(Ljava/util/Map;)V", entries);
    }

    public static Map<String, String> someMap() {
        Map<String, String> map = new LinkedHashMap<>();
        map.put("zeta", "last");
        map.put("alpha", "first");
        return map;
    }

    public static String[] someTexts() { return new String[] {"one", null, "thr\u00e9e"}; }

    public static int explode() { throw new IllegalStateException("no ads today"); }

    /** Keeps only weak hold of what it is given, so the caller's references are all that remain. */
    public static void keepWeakly(String text, String[] texts) {
        CallLog.watch(text);
        CallLog.watch(texts);
        for (String item : texts) CallLog.watch(item);
    }

    /** Hands out a fresh string it holds only weakly. */
    public static String freshText() {
        String text = new String("fresh " + System.nanoTime());
        CallLog.watch(text);
        return text;
    }
}
