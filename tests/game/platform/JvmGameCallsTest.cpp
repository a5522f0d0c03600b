// The game's calls into the platform and the platform's replies, against the Java classes under
// their real names in the JDK's VM.

#include "JvmHarness.h"

#ifdef BQ_JVM_TESTS

#include <dlfcn.h>

#include <functional>
#include <thread>

#include "platform/FacebookAgent.h"
#include "platform/FlurryAgent.h"
#include "platform/FlurryHelper.h"
#include "platform/GAManager.h"
#include "platform/IAPInventory.h"
#include "platform/NativeUtils.h"

extern "C" {
// Checks both directions between the game and the Java platform classes. Outgoing calls go through
// the game's own wrappers, such as NativeUtils and IAPInventory, and are compared with the text
// the Java side logged. Replies start in Java helper methods that invoke the native functions
// declared here; their effect is queued and reaches inventory and callbacks only when step() runs
// a frame on the main thread. The reply tests therefore register a callback, trigger the reply,
// call step() and then look at the outcome.
void Java_com_googleplay_services_NativeUtils_nativeQueryIAPItems(JNIEnv*, jclass, jobjectArray, jobjectArray,
                                                                  jobjectArray, jbooleanArray);
void Java_com_googleplay_services_NativeUtils_nativePurchaseItem(JNIEnv*, jclass, jstring, jboolean);
void Java_com_tarnwix_bramblequox_BramblequoxActivity_nativeFBShareDialog(JNIEnv*, jclass, jboolean);
}

namespace bq::test {
namespace {

// Slash form, as JNI's class lookup expects. The class both receives the game's calls and offers
// the replyWith and replyTo methods that play the platform's part.
constexpr const char* kNativeUtils = "com/googleplay/services/NativeUtils";
constexpr const char* kActivity = "com/tarnwix/bramblequox/BramblequoxActivity";
const std::string kCoin1 = "com.tarnwix.bramblequox.packagecoin1";
const std::string kCoin2 = "com.tarnwix.bramblequox.packagecoin2";
const std::string kCoin3 = "com.tarnwix.bramblequox.packagecoin3";
// Ends in a space so that a case can append its argument list directly.
const char* const kGoogleTracking =
    "googleTracking(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V ";

// One row may make several Java calls; expected lists them in order, and an empty list means that
// nothing may reach Java.
struct GameCall {
    const char* what;
    std::function<void()> call;
    std::vector<std::string> expected;
};

TEST_F(JvmBridgeTest, EveryGameCallArrivesWithItsMethodSignatureAndArguments) {
    // The rows pin down what the wrappers add or rename. An event leaves the screen text empty,
    // while a screen view fills only that text and sends a value of 0. Flurry parameters are split
    // into two arrays with matching indices, so stars, level, coins arrive as coins, level, stars
    // with 500, 12, 3. An empty parameter map still selects the Java overload with arrays, unlike
    // logEvent with a name alone. The full-screen advert goes out as showInterstitialAd.
    const GameCall cases[] = {
        {"analytics event: empty screen, 64-bit value 1",
         [] { GAManager::trackingEvent("UX_Shop", "ClickBuy: Package_2", "ClickBuy: Package_2", 1); },
         {std::string(kGoogleTracking) + "[\"\", \"UX_Shop\", \"ClickBuy: Package_2\", \"ClickBuy: Package_2\", 1L]"}},
        {"screen view", [] { GAManager::trackingScreen("MainMenuScreen"); },
         {std::string(kGoogleTracking) + "[\"MainMenuScreen\", \"\", \"\", \"\", 0L]"}},
        {"analytics set-up does nothing", [] { GAManager::initGoogleAnalytics(); }, {}},
        {"Flurry event", [] { FlurryHelper::trackingEvent("ShopShowed"); },
         {"flurryTracking(Ljava/lang/String;)V [\"ShopShowed\"]"}},
        {"Flurry page view", [] { FlurryHelper::trackingPageview("LevelMap"); },
         {"flurryTracking(Ljava/lang/String;)V [\"LevelMap\"]"}},
        {"Flurry plain event", [] { FlurryAgent::logEvent("Plain"); },
         {"flurryTracking(Ljava/lang/String;)V [\"Plain\"]"}},
        {"Flurry event with parameters: keys and values in key order",
         [] { FlurryAgent::logEvent("LevelWon", {{"stars", "3"}, {"level", "12"}, {"coins", "500"}}); },
         {"flurryTracking(Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;)V "
          "[\"LevelWon\", {\"coins\", \"level\", \"stars\"}, {\"500\", \"12\", \"3\"}]"}},
        {"Flurry event without parameters keeps the array form", [] { FlurryAgent::logEvent("Bare", {}); },
         {"flurryTracking(Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;)V [\"Bare\", {}, {}]"}},
        {"banner", [] { NativeUtils::showAd(); NativeUtils::hideAd(); }, {"showAd()V []", "hideAd()V []"}},
        {"banner position as its integer", [] { NativeUtils::setAdPosition(kAdPositionBottom); },
         {"setAdPosition(I)V [1]"}},
        {"interstitial", [] { NativeUtils::showFullScreenAd(); }, {"showInterstitialAd()V []"}},
        {"advert set-up does nothing", [] { NativeUtils::initAd(); }, {}},
        {"rating", [] { NativeUtils::rateApp(); }, {"rateApp()V []"}},
        {"links", [] { NativeUtils::openURL("https://example.com/bramblequox"); NativeUtils::openAppPackage("com.x.y"); },
         {"openURL(Ljava/lang/String;)V [\"https://example.com/bramblequox\"]",
          "openAppPackage(Ljava/lang/String;)V [\"com.x.y\"]"}},
        {"game services",
         [] {
             // Eight calls in one row, checked as a sequence. Signing in and out have longer names
             // on the Java side, gameServicesSignIn and gameServicesSignOut.
             NativeUtils::signIn();
             NativeUtils::signOut();
             // 12345678901 is larger than a 32-bit int can hold, so the score has to travel as J.
             NativeUtils::submitScore("board", 12345678901L);
             NativeUtils::unlockAchievement("first");
             NativeUtils::incrementAchievement("many", 3);
             NativeUtils::showAchievements();
             NativeUtils::showLeaderboards();
             NativeUtils::showLeaderboard("board");
         },
         {"gameServicesSignIn()V []", "gameServicesSignOut()V []",
          "submitScore(Ljava/lang/String;J)V [\"board\", 12345678901L]",
          "unlockAchievement(Ljava/lang/String;)V [\"first\"]",
          "incrementAchievement(Ljava/lang/String;I)V [\"many\", 3]", "showAchievements()V []",
          "showLeaderboards()V []", "showLeaderboard(Ljava/lang/String;)V [\"board\"]"}},
        {"direct analytics hit", [] { NativeUtils::googleTracking("s", "c", "a", "l", 9); },
         {std::string(kGoogleTracking) + "[\"s\", \"c\", \"a\", \"l\", 9L]"}},
        {"tweet", [] { NativeUtils::postATweet("Popped 40 pets"); },
         {"postATweet(Ljava/lang/String;)V [\"Popped 40 pets\"]"}},
        {"share dialog keeps both texts",
         [] { FacebookAgent::getInstance()->shareDialog("I scored", "Come play", nullptr); },
         {"shareDialog(Ljava/lang/String;Ljava/lang/String;)V [\"I scored\", \"Come play\"]"}},
        {"Facebook page", [] { FacebookAgent::getInstance()->openPage(); }, {"openFacebookPage()V []"}},
        {"store query: the sorted products and true", [] { IAPInventory::getInstance()->queryInventory(nullptr); },
         {"queryIAPItems([Ljava/lang/String;Z)V [{\"com.tarnwix.bramblequox.packagecoin1\", "
          "\"com.tarnwix.bramblequox.packagecoin2\", \"com.tarnwix.bramblequox.packagecoin3\", "
          "\"com.tarnwix.bramblequox.packagecoin4\"}, true]"}},
        {"purchase of a consumable", [] { IAPInventory::getInstance()->purchaseItem(kCoin3, true, nullptr); },
         {"purchaseIAPItem(Ljava/lang/String;Z)V [\"com.tarnwix.bramblequox.packagecoin3\", true]"}},
        {"consumption", [] { IAPInventory::getInstance()->consumeItem(kCoin1); },
         {"consumeIAPItem(Ljava/lang/String;)V [\"com.tarnwix.bramblequox.packagecoin1\"]"}},
    };
    for (const GameCall& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        // Each row drains the log, so a stray call is blamed on the row that made it.
        EXPECT_EQ(drainCalls(), c.expected);
    }
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(JvmBridgeTest, SignedInAnswerComesBackFromJava) {
    EXPECT_FALSE(NativeUtils::isSignedIn());
    JNIEnv* env = Jvm::env();
    jclass clazz = env->FindClass(kNativeUtils);
    // Changes the Java class's static field directly, so the next answer can only be true if it
    // was really read from Java.
    env->SetStaticBooleanField(clazz, env->GetStaticFieldID(clazz, "signedIn", "Z"), JNI_TRUE);
    EXPECT_TRUE(NativeUtils::isSignedIn());
    // A static field outlives the test, as the class stays loaded in the VM, so it is put back for
    // later tests.
    env->SetStaticBooleanField(clazz, env->GetStaticFieldID(clazz, "signedIn", "Z"), JNI_FALSE);
    env->DeleteLocalRef(clazz);
    // Two entries for two questions: the game does not answer the second one from a stored value.
    EXPECT_EQ(drainCalls(), (std::vector<std::string>{"isSignedIn()Z []", "isSignedIn()Z []"}));
}

TEST_F(JvmBridgeTest, QueryArrayFollowsTheInventorysSortedOrder) {
    IAPInventory* inventory = IAPInventory::getInstance();
    // One identifier sorts before the four coin packages and one after them, so the expected array
    // shows sorting and not the order of adding.
    inventory->addSkuDetail(SkuItem{"com.aardvark.first", "", "", false});
    inventory->addSkuDetail(SkuItem{"zz.last", "", "", false});
    inventory->queryInventory(nullptr);
    EXPECT_EQ(drainCalls(), std::vector<std::string>{
        "queryIAPItems([Ljava/lang/String;Z)V [{\"com.aardvark.first\", \"com.tarnwix.bramblequox.packagecoin1\", "
        "\"com.tarnwix.bramblequox.packagecoin2\", \"com.tarnwix.bramblequox.packagecoin3\", "
        "\"com.tarnwix.bramblequox.packagecoin4\", \"zz.last\"}, true]"});
}

// --- the replies: native methods called from Java -----------------------------------------------

TEST_F(JvmBridgeTest, NativeMethodsAreExportedUnderTheNamesJavaBindsThemBy) {
    // Must stay in the order of Jvm::nativeMethods(), since the loop pairs the two lists by index.
    const void* exported[] = {
        reinterpret_cast<const void*>(&Java_com_googleplay_services_NativeUtils_nativeQueryIAPItems),
        reinterpret_cast<const void*>(&Java_com_googleplay_services_NativeUtils_nativePurchaseItem),
        reinterpret_cast<const void*>(&Java_com_tarnwix_bramblequox_BramblequoxActivity_nativeFBShareDialog),
    };
    const auto& methods = Jvm::nativeMethods();
    // Fatal on purpose: a longer list would make the loop read past the end of exported.
    ASSERT_EQ(methods.size(), 3u);
    for (size_t i = 0; i < methods.size(); ++i) {
        SCOPED_TRACE(methods[i].symbol);
        // The name a device's VM derives from the class and method: Java_<class path>_<method>.
        std::string derived = std::string("Java_") + methods[i].className + "_" + methods[i].name;
        // Replacing slashes is enough because these names contain no underscore, which JNI would
        // encode as _1. For example, com/googleplay/services/NativeUtils becomes
        // com_googleplay_services_NativeUtils.
        for (char& c : derived)
            if (c == '/') c = '_';
        EXPECT_EQ(derived, methods[i].symbol);
        // Looks the symbol up at run time, as a VM does. A function that is linked in but missing
        // from the dynamic symbol table gives null here, though the program builds.
        EXPECT_EQ(dlsym(RTLD_DEFAULT, methods[i].symbol), exported[i]) << "not visible to the VM";
    }
}

TEST_F(JvmBridgeTest, QueryReplyReadsTheFourArraysAtTheSameIndices) {
    IAPInventory* inventory = IAPInventory::getInstance();
    int queried = 0;
    inventory->queryInventory([&queried] { ++queried; });
    drainCalls();

    Jvm::callStaticVoid(kNativeUtils, "replyWithTwoProducts", "()V");
    EXPECT_EQ(queried, 0) << "replies reach the game on the main thread's next frame";
    // Before the frame runs, the inventory data must be untouched as well, not just the callback.
    EXPECT_FALSE(inventory->getSku(kCoin2).owned);
    step();
    EXPECT_EQ(queried, 1);
    // The order is crossed: the item's second field comes from the reply's third array and its
    // third field from the second array. Swapping them would still compile, as both are strings,
    // and the distinct texts are there to reveal it.
    EXPECT_EQ(inventory->getSku(kCoin2), (SkuItem{kCoin2, "third 0", "second 0", true}));
    EXPECT_EQ(inventory->getSku("com.tarnwix.bramblequox.starter"),
              (SkuItem{"com.tarnwix.bramblequox.starter", "third 1", "second 1", false}));
    EXPECT_EQ(inventory->getSku(kCoin1), (SkuItem{kCoin1, "", "", false}));
    // Four coin packages were known and the reply adds starter, which makes five; coin 2 is
    // updated in place and not added again.
    EXPECT_EQ(inventory->getItems().size(), 5u);
}

TEST_F(JvmBridgeTest, EmptyQueryReplyChangesNothingAndStillCallsBack) {
    IAPInventory* inventory = IAPInventory::getInstance();
    // A copy of the whole collection, so that any change, not just a new entry, shows up in the
    // comparison.
    auto before = inventory->getItems();
    int queried = 0;
    inventory->queryInventory([&queried] { ++queried; });
    Jvm::callStaticVoid(kNativeUtils, "replyWithNothing", "()V");
    step();
    EXPECT_EQ(queried, 1);
    EXPECT_EQ(inventory->getItems(), before);
}

TEST_F(JvmBridgeTest, QueryReplyWithShortOrMissingArraysReadsTheGapsAsEmpty) {
    IAPInventory* inventory = IAPInventory::getInstance();
    int queried = 0;
    inventory->queryInventory([&queried] { ++queried; });
    Jvm::callStaticVoid(kNativeUtils, "replyWithShortArrays", "()V");
    step();
    EXPECT_EQ(queried, 1);
    // Product 0 has a second text and an owned flag but no third text, so only that field is
    // empty. For coin 3 the other arrays give nothing, and a missing flag counts as not owned.
    EXPECT_EQ(inventory->getSku(kCoin1), (SkuItem{kCoin1, "", "second 0", true}));
    EXPECT_EQ(inventory->getSku(kCoin3), (SkuItem{kCoin3, "", "", false}));
}

TEST_F(JvmBridgeTest, PurchaseReplyReachesTheCallbackWithIdentifierAndSuccess) {
    IAPInventory* inventory = IAPInventory::getInstance();
    // Hides the fixture's list of bridge messages of the same name; here it collects the
    // identifier and outcome of each reply.
    std::vector<std::pair<std::string, bool>> reports;
    inventory->purchaseItem(kCoin3, false, [&reports](const std::string& id, bool ok) { reports.emplace_back(id, ok); });
    // Ownership is set by the request itself, before any reply, so a failed reply has to take it
    // back.
    EXPECT_TRUE(inventory->getSku(kCoin3).owned) << "a non-consumable is owned at once";

    jstring id = Jvm::env()->NewStringUTF(kCoin3.c_str());
    Jvm::callStaticVoid(kNativeUtils, "replyToPurchase", "(Ljava/lang/String;Z)V", id, JNI_FALSE);
    step();
    EXPECT_FALSE(inventory->getSku(kCoin3).owned) << "a failed purchase clears it again";
    // Answers the same request a second time. The callback is still called, so it is not dropped
    // after the first reply.
    Jvm::callStaticVoid(kNativeUtils, "replyToPurchase", "(Ljava/lang/String;Z)V", id, JNI_TRUE);
    step();
    Jvm::env()->DeleteLocalRef(id);
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, bool>>{{kCoin3, false}, {kCoin3, true}}));
}

TEST_F(JvmBridgeTest, PurchaseReplyFromABillingThreadIsDeliveredOnTheMainThread) {
    // A default-constructed id matches no running thread, so the last check cannot pass unless the
    // callback ran.
    std::thread::id deliveredOn;
    bool delivered = false;
    // The lambda refers to locals of this test, so the reply must be delivered by step() before
    // the test ends.
    IAPInventory::getInstance()->purchaseItem(kCoin1, true, [&](const std::string& productId, bool ok) {
        delivered = productId == kCoin1 && ok;
        deliveredOn = std::this_thread::get_id();
    });
    jstring id = Jvm::env()->NewStringUTF(kCoin1.c_str());
    Jvm::callStaticVoid(kNativeUtils, "replyToPurchaseFromAnotherThread", "(Ljava/lang/String;Z)V", id, JNI_TRUE);
    Jvm::env()->DeleteLocalRef(id);
    EXPECT_FALSE(delivered);
    step();
    EXPECT_TRUE(delivered);
    // The test's own thread calls step(), so equal ids mean that the reply moved from the Java
    // thread to the thread running the frame.
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST_F(JvmBridgeTest, ShareReplyReachesTheShareCallback) {
    std::vector<bool> answers;
    FacebookAgent::getInstance()->shareDialog("a", "b", [&answers](bool shared) { answers.push_back(shared); });
    // Two replies are sent before any frame runs. One step must deliver both, in the order sent
    // and to the same callback, which gives true and then false.
    Jvm::callStaticVoid(kActivity, "replyToShare", "(Z)V", JNI_TRUE);
    Jvm::callStaticVoid(kActivity, "replyToShare", "(Z)V", JNI_FALSE);
    EXPECT_TRUE(answers.empty());
    step();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace bq::test

#endif
