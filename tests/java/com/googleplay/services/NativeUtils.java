package com.googleplay.services;

import com.tarnwix.bramblequox.test.CallLog;

/**
 * The platform class as the game's native side sees it, with every method recording its call.
 * The native methods are the store's replies; the scenarios below call them the way the billing
 * code of the application does.
 */
public final class NativeUtils {
    /** What isSignedIn answers. */
    public static boolean signedIn = false;

    private NativeUtils() {}

    public static boolean isSignedIn() {
        CallLog.record("isSignedIn", "()Z");
        return signedIn;
    }

    public static void gameServicesSignIn() { CallLog.record("gameServicesSignIn", "()V"); }
    public static void gameServicesSignOut() { CallLog.record("gameServicesSignOut", "()V"); }

    public static void submitScore(String leaderboard, long score) {
        CallLog.record("submitScore", "(Ljava/lang/String;J)V", leaderboard, score);
    }

    public static void unlockAchievement(String id) {
        CallLog.record("unlockAchievement", "(Ljava/lang/String;)V", id);
    }

    public static void incrementAchievement(String id, int steps) {
        CallLog.record("incrementAchievement", "(Ljava/lang/String;I)V", id, steps);
    }

    public static void showAchievements() { CallLog.record("showAchievements", "()V"); }
    public static void showLeaderboards() { CallLog.record("showLeaderboards", "()V"); }

    public static void showLeaderboard(String id) {
        CallLog.record("showLeaderboard", "(Ljava/lang/String;)V", id);
    }

    public static void showAd() { CallLog.record("showAd", "()V"); }
    public static void hideAd() { CallLog.record("hideAd", "()V"); }

    public static void setAdPosition(int position) {
        CallLog.record("setAdPosition", "(I)V", position);
    }

    public static void showInterstitialAd() { CallLog.record("showInterstitialAd", "()V"); }
    public static void rateApp() { CallLog.record("rateApp", "()V"); }

    public static void openAppPackage(String packageName) {
        CallLog.record("openAppPackage", "(Ljava/lang/String;)V", packageName);
    }

    public static void openURL(String url) { CallLog.record("openURL", "(Ljava/lang/String;)V", url); }

    public static void googleTracking(String screen, String category, String action, String label, long value) {
        CallLog.record("googleTracking",
                "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V",
                screen, category, action, label, value);
    }

    public static void postATweet(String text) { CallLog.record("postATweet", "(Ljava/lang/String;)V", text); }

    public static void queryIAPItems(String[] productIds, boolean details) {
        CallLog.record("queryIAPItems", "([Ljava/lang/String;Z)V", productIds, details);
    }

    public static void purchaseIAPItem(String productId, boolean consumable) {
        CallLog.record("purchaseIAPItem", "(Ljava/lang/String;Z)V", productId, consumable);
    }

    public static void consumeIAPItem(String productId) {
        CallLog.record("consumeIAPItem", "(Ljava/lang/String;)V", productId);
    }

    public static native void nativeQueryIAPItems(String[] ids, String[] second, String[] third, boolean[] flags);

    public static native void nativePurchaseItem(String productId, boolean success);

    // --- the store's replies -------------------------------------------------------------------

    /** Two products: a coin package the store holds and one the game does not know yet. */
    public static void replyWithTwoProducts() {
        nativeQueryIAPItems(
                new String[] {"com.tarnwix.bramblequox.packagecoin2", "com.tarnwix.bramblequox.starter"},
                new String[] {"second 0", "second 1"},
                new String[] {"third 0", "third 1"},
                new boolean[] {true, false});
    }

    public static void replyWithNothing() {
        nativeQueryIAPItems(new String[0], new String[0], new String[0], new boolean[0]);
    }

    /** A reply whose detail arrays are shorter than its identifiers, or missing. */
    public static void replyWithShortArrays() {
        nativeQueryIAPItems(
                new String[] {"com.tarnwix.bramblequox.packagecoin1", "com.tarnwix.bramblequox.packagecoin3"},
                new String[] {"second 0"},
                null,
                new boolean[] {true});
    }

    public static void replyToPurchase(String productId, boolean success) {
        nativePurchaseItem(productId, success);
    }

    /** The reply from a billing thread of the platform, not the game's thread. */
    public static void replyToPurchaseFromAnotherThread(String productId, boolean success)
            throws InterruptedException {
        Thread thread = new Thread(() -> nativePurchaseItem(productId, success), "billing");
        thread.start();
        thread.join();
    }
}
