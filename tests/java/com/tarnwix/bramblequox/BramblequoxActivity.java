package com.tarnwix.bramblequox;

import com.tarnwix.bramblequox.test.CallLog;

/** The host activity's part of the bridge: Flurry and Facebook, recording each call. */
public final class BramblequoxActivity {
    private BramblequoxActivity() {}

    public static void flurryTracking(String name) {
        CallLog.record("flurryTracking", "(Ljava/lang/String;)V", name);
    }

    public static void flurryTracking(String name, String[] keys, String[] values) {
        CallLog.record("flurryTracking", "(Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;)V",
                name, keys, values);
    }

    public static void shareDialog(String text1, String text2) {
        CallLog.record("shareDialog", "(Ljava/lang/String;Ljava/lang/String;)V", text1, text2);
    }

    public static void openFacebookPage() { CallLog.record("openFacebookPage", "()V"); }

    public static native void nativeFBShareDialog(boolean shared);

    public static void replyToShare(boolean shared) { nativeFBShareDialog(shared); }
}
