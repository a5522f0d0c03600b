#pragma once
// The platform's advert, store, link, game-services and Google Analytics functions, all static
// methods of "com/googleplay/services/NativeUtils".

#include <string>

// Where the banner advert sits; passed to the platform as its integer value.
enum kAdPosition {
    kAdPositionTop = 0,
    kAdPositionBottom = 1,
};

class NativeUtils {
public:
    // Game services (not used by the game itself).
    static bool isSignedIn();
    static void signIn();
    static void signOut();
    static void submitScore(const std::string& leaderboard, long score);
    static void unlockAchievement(const std::string& achievementId);
    static void incrementAchievement(const std::string& achievementId, int steps);
    static void showAchievements();
    static void showLeaderboards();
    static void showLeaderboard(const std::string& leaderboardId);

    // Adverts. initAd does nothing: the platform side sets adverts up on its own.
    static void initAd();
    static void showAd();
    static void hideAd();
    static void setAdPosition(kAdPosition position);
    static void showFullScreenAd();

    // Store page and links.
    static void rateApp();
    static void openAppPackage(const std::string& packageName);
    static void openURL(const std::string& url);

    // A Google Analytics hit: a screen view (screen set, the rest empty) or an event (screen
    // empty).
    static void googleTracking(const std::string& screen, const std::string& category,
                               const std::string& action, const std::string& label, long value);

    static void postATweet(const std::string& text);
};
