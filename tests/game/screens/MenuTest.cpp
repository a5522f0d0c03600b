// [Game][Screens] the title screen: its controls and their analytics, the way to the level map,
// what it clears and makes current on entry, its music rules and the account buttons.
#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "ScreensFixture.h"
#include "engine/AudioEngine.h"
#include "engine/CredentialStore.h"
#include "engine/Menu.h"
#include "engine/Settings.h"
#include "screens/MenuAccount.h"

namespace bq::test {
namespace {

// Credentials kept in memory, so a test never touches the user's key files.
class MemoryCredentials : public engine::CredentialBackend {
public:
    // A key that was never stored gives nullopt, while a key stored with an empty string gives an
    // engaged optional, so the two cases stay distinct for the caller.
    std::optional<std::string> get(const std::string& key) override {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool set(const std::string& key, const std::string& value) override {
        values[key] = value;
        return true;
    }
    // Removing a key that is not in the map still returns true, since erase simply does nothing
    // then.
    bool remove(const std::string& key) override {
        values.erase(key);
        return true;
    }
    std::map<std::string, std::string> values;
};

// The account client's side of the title as a test sees it.
class RecordingAccount : public MenuAccount {
public:
    void setSession(const std::string& sessionId) override { sessions.push_back(sessionId); }
    // Each call replaces `popup`, so after several titles have been opened it points to the popup
    // made for the latest one.
    BasePopup* createSignInPopup() override {
        popup = engine::createAndInit<BasePopup>();
        return popup;
    }
    std::vector<std::string> sessions;
    BasePopup* popup = nullptr;
};

// Runs the title with credentials in memory and a recording cloud in place of the real ones. The
// account client stays unset until a test passes its own to MenuScene::setAccount, so the tests
// cover both the title with one and without.
class Title : public ScreensFixture {
protected:
    // The base goes first because it prepares `levels`, which the last line uses. The raw pointer
    // has to be taken before the move: afterwards `backend` is empty and the store holds the
    // object.
    void SetUp() override {
        ScreensFixture::SetUp();
        auto backend = std::make_unique<MemoryCredentials>();
        credentials = backend.get();
        engine::CredentialStore::getInstance()->setBackend(std::move(backend));
        levels->setProgressCloud(&cloud);
    }
    // The account client a test sets is a local of its body, already destroyed when this runs, so
    // the static pointer to it must be cleared before another title is opened. `credentials` must
    // not be used once the backend is replaced.
    void TearDown() override {
        MenuScene::setAccount(nullptr);
        engine::CredentialStore::getInstance()->setBackend(nullptr);
        ScreensFixture::TearDown();
    }
    // Needs the title to be the running scene: titleLayer() gives null on another screen, and this
    // would dereference it.
    engine::Node* control(int tag) const { return titleLayer()->getMenu()->getChildByTag(tag); }

    MemoryCredentials* credentials = nullptr;
    RecordingCloud cloud;
};

TEST_F(Title, EachControlSoundsThenActsAndReportsItself) {
    struct Case {
        int tag;
        std::vector<AnalyticsEvent> events;
        std::vector<std::string> pages;
        std::vector<std::string> notifications;
    };
    const Case cases[] = {
        {kMenuPlay, {{"Menu_UX", "PlayGame", "btnMainPlay", 1}}, {}, {}},
        {kMenuSignIn, {{"Menu_UX", "SignInVemlox", "btnSignIn", 1}}, {}, {"sign_in_out_selected"}},
        {kMenuRate, {{"Menu_UX", "GoRate", "btnRate", 1}}, {"rate"}, {}},
        {kMenuSocialPage, {}, {kSocialPageUrl}, {}},
        {kMenuEffects, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.tag);
        // Set before each title is built, so the press sound is audible in each case and the
        // effects switch starts in its on position.
        levels->setIsEffect(true);
        ASSERT_NE(openTitle(), nullptr);
        // Entering the title reports the screen and asks for the banner, so the records are
        // emptied after opening; what remains comes from the tap alone.
        posted.clear();
        platform->clear();
        audio->clearHistory();
        tapNode(control(c.tag));
        EXPECT_EQ(platform->events, c.events);
        // Flurry receives just the action of each event, such as "PlayGame" for the play button,
        // and nothing for the controls that have no event.
        std::vector<std::string> flurry;
        for (const AnalyticsEvent& e : c.events) flurry.push_back(e.action);
        EXPECT_EQ(platform->flurry, flurry);
        EXPECT_EQ(platform->pages, c.pages);
        EXPECT_EQ(posted, c.notifications);
        // An assertion rather than an expectation, because front() on an empty history is
        // undefined.
        ASSERT_FALSE(audio->history().empty());
        // Holds for the effects switch as well: its own tap turns the effects off, yet the press
        // sound is already in the history.
        EXPECT_EQ(audio->history().front().file, "sounds/bn_pressed.mp3") << "the press sound comes first";
    }
    // Relies on the effects switch being the last case. With another case after it, the loop would
    // have set the flag to true again.
    EXPECT_FALSE(levels->getIsEffect()) << "the effects switch went off";
}

TEST_F(Title, EnteringReportsTheScreenShowsTheBannerAndPlacesTheControls) {
    ASSERT_NE(openTitle(), nullptr);
    EXPECT_EQ(platform->screens, (std::vector<std::string>{"MainMenuScreen"}));
    EXPECT_EQ(platform->flurry, (std::vector<std::string>{"MainMenuScreen"}));
    EXPECT_EQ(platform->advertCount("showAd"), 1);
    EXPECT_EQ(platform->adPositions, (std::vector<int>{1}));
    const engine::Size win = director->getWinSize();
    struct Place {
        int tag;
        engine::Vec2 at;
    };
    // Sign-in and sign-out share one spot because just one of them is visible at a time. The lower
    // row is measured from the right edge in steps of 200, so it follows the window width.
    for (const Place& p : {Place{kMenuPlay, {win.width / 2, 0.44f * win.height}}, Place{kMenuSignIn, {150, 350}},
                           Place{kMenuSignOut, {150, 350}}, Place{kMenuEffects, {win.width - 100, 300}},
                           Place{kMenuMusic, {win.width - 300, 300}}, Place{kMenuRate, {win.width - 500, 300}},
                           Place{kMenuSocialPage, {win.width - 700, 300}}}) {
        SCOPED_TRACE(testing::Message() << "control " << p.tag);
        ASSERT_NE(control(p.tag), nullptr);
        EXPECT_EQ(control(p.tag)->getPosition(), p.at);
    }
}

TEST_F(Title, PlayBouncesThenReachesTheLevelMapOnce) {
    ASSERT_NE(openTitle(), nullptr);
    engine::Node* play = control(kMenuPlay);
    // Half a second takes the pulse away from its starting scale, so the button is caught below
    // full size.
    stepFor(0.5f);
    EXPECT_LT(play->getScale(), 1.0f) << "the button pulses";
    tapNode(play);
    tapNode(play);  // a second tap during the bounce
    EXPECT_EQ(platform->events.size(), 1u);
    // Counts frames from the tap to the map, and tracks the extremes of the bounce on the way. The
    // limit of 60 frames ends the loop after one second if the map never comes.
    int frames = 0;
    float smallest = 1, largest = 0;
    while (!mapLayer() && frames < 60) {
        // `play` belongs to the title, so it is read only while the title is still the running
        // scene.
        if (titleLayer()) {
            smallest = std::min(smallest, play->getScale());
            largest = std::max(largest, play->getScale());
        }
        step();
        ++frames;
    }
    ASSERT_NE(mapLayer(), nullptr);
    // 0.4 s is 24 frames at 60 per second; the tolerance of 2.5 frames accepts 22 to 26.
    EXPECT_NEAR(frames / 60.0, 0.4, 2.5 / 60) << "the map is up 0.4 s after the tap";
    EXPECT_NEAR(smallest, 0.8f, 0.01f);
    EXPECT_NEAR(largest, 1.3f, 0.01f);
    // Had the second tap started the map again, the previous scene would be the map itself and not
    // the title.
    EXPECT_EQ(game->getPreviousSceneId(), kSceneMenu) << "the map was built once";
}

TEST_F(Title, EnteringClearsTheMapsOneShotsAndMakesTheLastPlayedLevelCurrent) {
    // The last level played is lower than the furthest one reached, so the expected 3 below cannot
    // come from the furthest level by accident.
    levels->playLevel(7);
    levels->playLevel(3);  // lastplay 3, playableid 7
    // Each flag is set to the opposite of what is expected after entry, so the checks fail if the
    // title leaves one untouched.
    levels->advanceMarker = true;
    levels->setIsNewLevelUnlocked(true);
    levels->setIsShowPopItem(true);
    levels->setTempLevel(5);
    ASSERT_NE(openTitle(), nullptr);
    EXPECT_FALSE(levels->advanceMarker);
    EXPECT_FALSE(levels->getIsNewLevelUnlocked());
    EXPECT_FALSE(levels->getIsShowPopItem());
    EXPECT_EQ(levels->getCurrMapId(), 3);
    // So the map opens plain with the marker on the last level played.
    ASSERT_NE(openMap(), nullptr);
    EXPECT_EQ(mapLayer()->getMarker()->getPosition(), mapLayer()->itemForTag(3)->getPosition() + engine::Vec2(0, 200));
    EXPECT_EQ(mapLayer()->getMarker()->getNumberOfRunningActions(), 0u) << "no walk";
    // Long enough for a popup request that comes with a delay. `posted` is not cleared in this
    // test, so it also covers the entry to the title.
    stepFor(2.5f);
    EXPECT_TRUE(posted.empty()) << "no booster popup";
}

TEST_F(Title, MusicGoesOnFromTheMapAndStartsAgainAfterALevel) {
    struct Case {
        const char* what;
        int from;           // the scene shown before the title
        const char* track;  // the track playing before the switch (null: none)
        bool musicOn;
        std::vector<std::string> played;
        // In the expected counts, starting the menu track adds one stop and coming from a level
        // adds another: start-up gives 1, a level with music off gives 1, and a level with music
        // on gives 2.
        int stopAlls;
    };
    const Case cases[] = {
        {"start-up", kSceneLoading, nullptr, true, {kMusicMenus}, 1},
        {"start-up, music off", kSceneLoading, nullptr, false, {}, 0},
        {"from the map", kSceneSelectLevel, kMusicMenus, true, {}, 0},
        {"from the map, nothing playing", kSceneSelectLevel, nullptr, true, {}, 0},
        {"from a level", kSceneGameplay, kMusicGameplay, true, {kMusicMenus}, 2},
        {"from a level, music off", kSceneGameplay, nullptr, false, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the scene history left by the previous case, so the start-up cases have no
        // earlier scene. `game` is fetched again to match the manager after the reset.
        GameManager::resetForTests();
        game = GameManager::getInstance();
        levels->setIsMusic(c.musicOn);
        // Arrive from the scene of the case.
        if (c.from != kSceneLoading) {
            // An empty scene stands in for the real map or level, so that the screen's own music
            // does not disturb the case. The real scenes are registered again before the title
            // opens.
            GameManager::registerScene(c.from, [] { return engine::Scene::create(); });
            game->runSceneWithID(c.from);
            registerGameScenes();
        }
        if (c.track) game->playBackground(c.track);
        audio->clearHistory();
        ASSERT_NE(openTitle(), nullptr);
        std::vector<std::string> music;
        // Background tracks loop, so this filter leaves out one-shot sounds.
        for (const auto& p : audio->history())
            if (p.loop) music.push_back(p.file);
        EXPECT_EQ(music, c.played);
        EXPECT_EQ(audio->stopAllCount(), c.stopAlls);
    }
}

TEST_F(Title, TheSwitchesStartAsStoredAndMusicOnStartsTheMenuTrack) {
    levels->setIsMusic(false);
    levels->setIsEffect(true);
    ASSERT_NE(openTitle(), nullptr);
    auto* music = dynamic_cast<engine::MenuItemToggle*>(control(kMenuMusic));
    auto* effects = dynamic_cast<engine::MenuItemToggle*>(control(kMenuEffects));
    ASSERT_TRUE(music && effects);
    // Index 0 is the on position of both switches and index 1 the off position.
    EXPECT_EQ(music->getSelectedIndex(), 1u);
    EXPECT_EQ(effects->getSelectedIndex(), 0u);
    audio->clearHistory();
    tapNode(music);
    EXPECT_TRUE(levels->getIsMusic());
    EXPECT_TRUE(engine::Settings::getInstance()->getBoolForKey("ismusic"));
    EXPECT_EQ(audio->history().back().file, kMusicMenus) << "nothing to resume: the menu music starts";
    tapNode(music);
    EXPECT_FALSE(levels->getIsMusic());
    // Switching off pauses the track and keeps its id, so the track can be resumed later.
    EXPECT_EQ(engine::AudioEngine::getState(game->getBackgroundAudioId()), engine::AudioState::PAUSED);
}

TEST_F(Title, OnlyTheAccountButtonThatFitsIsShownAndSignOutStaysLocal) {
    ASSERT_NE(openTitle(), nullptr);
    MenuLayer* title = titleLayer();
    EXPECT_TRUE(title->getLoginItem()->isVisible() && title->getLoginItem()->isEnabled());
    EXPECT_FALSE(title->getLogoutItem()->isVisible() || title->getLogoutItem()->isEnabled());
    EXPECT_FALSE(game->isSignedIn) << "without the account client nobody signs in";

    // Signed in (as the sign-in popup would leave it): the buttons swap on the notification.
    game->isSignedIn = true;
    // Setting the flag alone does not touch the buttons; the title reads it again when this
    // notification arrives. The fixture logs the post too, which is why `posted` is cleared before
    // the tap.
    engine::NotificationCenter::getInstance()->postNotification("sign_in_out_check");
    EXPECT_FALSE(title->getLoginItem()->isVisible());
    EXPECT_TRUE(title->getLogoutItem()->isVisible() && title->getLogoutItem()->isEnabled());

    engine::Settings::getInstance()->setStringForKey("username", "meadow");
    credentials->values["sesssionid"] = "session-1";
    // The bytes are taken before signing out, so the comparison at the end covers the whole save
    // file and not just chosen fields.
    const std::vector<uint8_t> saved = readSaveFile();
    platform->clear();
    posted.clear();
    tapNode(title->getLogoutItem());
    EXPECT_EQ(platform->events, (std::vector<AnalyticsEvent>{{"Menu_UX", "SignOutVemlox", "btnSignOut", 1}}));
    EXPECT_FALSE(game->isSignedIn);
    // Signing out keeps the name of the user who was signed in under "latestid".
    EXPECT_EQ(engine::Settings::getInstance()->getStringForKey("latestid"), "meadow");
    EXPECT_TRUE(engine::Settings::getInstance()->getBoolForKey("signinbefore"));
    EXPECT_EQ(credentials->values["sesssionid"], "");
    EXPECT_EQ(posted, (std::vector<std::string>{"sign_in_out_check"}));
    EXPECT_TRUE(title->getLoginItem()->isVisible());
    EXPECT_FALSE(title->getLogoutItem()->isVisible());
    EXPECT_EQ(readSaveFile(), saved) << "the progress on the device stays";
    EXPECT_TRUE(cloud.uploads.empty());
}

TEST_F(Title, AStoredSessionIsRestoredOnlyThroughTheAccountClient) {
    credentials->values["sesssionid"] = "session-7";
    ASSERT_NE(openTitle(), nullptr);
    EXPECT_FALSE(game->isSignedIn) << "no account client: the session waits";
    EXPECT_EQ(cloud.downloads, 0);

    RecordingAccount account;
    MenuScene::setAccount(&account);
    // The session is looked up on entry, so the title has to be opened anew after the client is
    // set.
    ASSERT_NE(openTitle(), nullptr);
    EXPECT_EQ(account.sessions, (std::vector<std::string>{"session-7"}));
    EXPECT_TRUE(game->isSignedIn);
    EXPECT_EQ(cloud.downloads, 1);
    EXPECT_EQ(cloud.exchangeChecks, 1);
    EXPECT_TRUE(titleLayer()->getLogoutItem()->isVisible()) << "sign-out at once, no dialog";
    EXPECT_FALSE(account.popup->isShow());

    // Back on the title while signed in: only the exchanges are looked up again.
    ASSERT_NE(openTitle(), nullptr);
    // The signed-in flag outlives the title, so the second entry neither hands the session over
    // nor downloads the progress again; the exchange count goes from 1 to 2.
    EXPECT_EQ(account.sessions.size(), 1u);
    EXPECT_EQ(cloud.downloads, 1);
    EXPECT_EQ(cloud.exchangeChecks, 2);
}

TEST_F(Title, SignInOpensThePopupOnlyWhileSignedOut) {
    RecordingAccount account;
    MenuScene::setAccount(&account);
    MenuScene* title = openTitle();
    ASSERT_NE(title, nullptr);
    // Makes sure the popup observed through the account is the one this title will open.
    ASSERT_EQ(title->getSignInPopup(), account.popup);
    game->isSignedIn = true;
    // Posted directly, which is what the sign-in button does when tapped, to show that the title
    // checks the signed-in flag itself and does not depend on the button being hidden.
    engine::NotificationCenter::getInstance()->postNotification("sign_in_out_selected");
    EXPECT_FALSE(account.popup->isShow()) << "signed in: nothing opens";
    game->isSignedIn = false;
    tapNode(titleLayer()->getLoginItem());
    EXPECT_TRUE(account.popup->isShow());
}

}  // namespace
}  // namespace bq::test
