/*
 * Forwards the game's requests to static Java methods of the class named by kNativeUtilsClass, one
 * line each, initAd excepted. The argument types pick the JniHelpers overload and with it the JNI
 * signature, so changing a parameter type here also changes which Java method is looked up. The
 * quoted names must match the Java side exactly; a mismatch still compiles and the call is then
 * skipped at run time.
 */
#include "platform/NativeUtils.h"

#include "platform/JniHelpers.h"
#include "platform/PlatformClasses.h"

// False also comes back when the Java method cannot be found, so it does not prove that the player
// is signed out.
bool NativeUtils::isSignedIn() { return JniHelpers::jniCommonBoolCall("isSignedIn", kNativeUtilsClass); }
// The Java names of this pair differ from the C++ ones, so renaming one side does not rename the
// other.
void NativeUtils::signIn() { JniHelpers::jniCommonVoidCall("gameServicesSignIn", kNativeUtilsClass); }
void NativeUtils::signOut() { JniHelpers::jniCommonVoidCall("gameServicesSignOut", kNativeUtilsClass); }

void NativeUtils::submitScore(const std::string& leaderboard, long score) {
    JniHelpers::jniCommonVoidCall("submitScore", kNativeUtilsClass, leaderboard, score);
}

void NativeUtils::unlockAchievement(const std::string& achievementId) {
    JniHelpers::jniCommonVoidCall("unlockAchievement", kNativeUtilsClass, achievementId);
}

// steps stays an int to reach the "(Ljava/lang/String;I)V" overload, whereas the score above is a
// long and goes out as J.
void NativeUtils::incrementAchievement(const std::string& achievementId, int steps) {
    JniHelpers::jniCommonVoidCall("incrementAchievement", kNativeUtilsClass, achievementId, steps);
}

void NativeUtils::showAchievements() { JniHelpers::jniCommonVoidCall("showAchievements", kNativeUtilsClass); }
void NativeUtils::showLeaderboards() { JniHelpers::jniCommonVoidCall("showLeaderboards", kNativeUtilsClass); }

void NativeUtils::showLeaderboard(const std::string& leaderboardId) {
    JniHelpers::jniCommonVoidCall("showLeaderboard", kNativeUtilsClass, leaderboardId);
}

void NativeUtils::initAd() {}
void NativeUtils::showAd() { JniHelpers::jniCommonVoidCall("showAd", kNativeUtilsClass); }
void NativeUtils::hideAd() { JniHelpers::jniCommonVoidCall("hideAd", kNativeUtilsClass); }

// The enum's number is what crosses over: kAdPositionBottom arrives as 1, so the enumerators'
// values are part of the contract with the Java side.
void NativeUtils::setAdPosition(kAdPosition position) {
    JniHelpers::jniCommonVoidCall("setAdPosition", kNativeUtilsClass, static_cast<int>(position));
}

void NativeUtils::showFullScreenAd() { JniHelpers::jniCommonVoidCall("showInterstitialAd", kNativeUtilsClass); }
void NativeUtils::rateApp() { JniHelpers::jniCommonVoidCall("rateApp", kNativeUtilsClass); }

void NativeUtils::openAppPackage(const std::string& packageName) {
    JniHelpers::jniCommonVoidCall("openAppPackage", kNativeUtilsClass, packageName);
}

void NativeUtils::openURL(const std::string& url) {
    JniHelpers::jniCommonVoidCall("openURL", kNativeUtilsClass, url);
}

void NativeUtils::googleTracking(const std::string& screen, const std::string& category,
                                 const std::string& action, const std::string& label, long value) {
    JniHelpers::jniCommonVoidCall("googleTracking", kNativeUtilsClass, screen, category, action, label, value);
}

void NativeUtils::postATweet(const std::string& text) {
    JniHelpers::jniCommonVoidCall("postATweet", kNativeUtilsClass, text);
}
