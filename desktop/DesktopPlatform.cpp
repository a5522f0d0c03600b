/*
 * Answers the game's JNI calls on the desktop through lambdas registered by class, method name and
 * signature. Some calls finish at once, as a log line or an analytics record; advert calls mainly
 * set wishes, and store calls queue replies. A scheduled tick then counts down and delivers the
 * queued replies through NativeCallbacks, and keeps the advert nodes on whichever scene is
 * running. The lambdas and the tick hold a raw pointer to the platform object, so its destructor
 * has to detach both. One installed instance at a time is owned here, and its registry serves as
 * the bridge's backend.
 */
#include "DesktopPlatform.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/JniBridge.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "platform/NativeCallbacks.h"
#include "platform/NativeUtils.h"
#include "platform/PlatformClasses.h"

using namespace engine;

namespace bq::desktop {

namespace {

constexpr const char* kTickKey = "desktop_platform";
constexpr const char* kString = "Ljava/lang/String;";

// Joins parameter types into a JNI method descriptor: {kString, "J"} with result "V" gives
// "(Ljava/lang/String;J)V".
std::string sig(std::initializer_list<const char*> parameters, const char* result) {
    std::string out = "(";
    for (const char* parameter : parameters) out += parameter;
    return out + ")" + result;
}

// Returns the text with its surrounding quotes, ready to be placed in a record. Bytes from 0x80 up
// pass through unchanged, so UTF-8 text stays UTF-8.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // Read as unsigned: where char is signed, a UTF-8 byte would be negative and wrongly pass the
    // test for control characters below.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string utcTimestamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so both parts belong to one instant; 7 ms
    // is printed as ".007Z".
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

// Block letters for the advert placeholders, five cells square.
const char* glyphRows(char letter) {
    // The adjoining literals form one string of 25 characters, top row first, so a cell is found
    // at row * 5 + column. Letters without a pattern give null, which the caller must check.
    switch (letter) {
    case 'A': return ".###."
                     "#...#"
                     "#####"
                     "#...#"
                     "#...#";
    case 'D': return "####."
                     "#...#"
                     "#...#"
                     "#...#"
                     "####.";
    default: return nullptr;
    }
}

// Adds `text` in block letters centred on `centre` of `parent`, `cell` points per cell.
void addBlockText(Node* parent, const std::string& text, float cell, const Color4B& colour, Vec2 centre) {
    const float letterWidth = 5 * cell, gap = cell;
    // "AD" takes two letters of 5 cells and one gap, 11 cells in all. The empty case is separate
    // because size() - 1 is unsigned and would wrap round to a huge number.
    float width = text.size() * letterWidth + (text.empty() ? 0 : (text.size() - 1) * gap);
    float left = centre.x - width / 2, bottom = centre.y - 2.5f * cell;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* rows = glyphRows(text[i]);
        // A letter without a pattern still takes up its width, since positions are computed from
        // the index i.
        if (!rows) continue;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column) {
                if (rows[row * 5 + column] != '#') continue;
                LayerColor* block = LayerColor::create(colour, cell, cell);
                // Row 0 is the top of the letter while y grows upwards, hence 4 - row. The second
                // letter starts 6 cells to the right of the first.
                block->setPosition(left + i * (letterWidth + gap) + column * cell, bottom + (4 - row) * cell);
                parent->addChild(block);
            }
    }
}

// A placeholder advert of `size`: a plain background with "AD" in block letters on top. The
// letters are the background's siblings, so its colour does not tint them.
Layer* makeAdvert(const Size& size, const Color4B& background, const Color4B& letters, float cell,
                  const std::string& name) {
    Layer* advert = Layer::create();
    advert->setContentSize(size);
    advert->setName(name);
    advert->addChild(LayerColor::create(background, size.width, size.height));
    addBlockText(advert, "AD", cell, letters, Vec2(size.width / 2, size.height / 2));
    return advert;
}

// Keeps `node` on the running scene, above the scene's own content.
bool keepOnRunningScene(Node* node, int z) {
    // There may be no running scene yet; false tells the caller that the node is not attached.
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return false;
    // True on the first attachment and again after a scene change. The node is moved without
    // cleanup because it stays in use, and the caller must hold a reference to it, as it has no
    // parent in between.
    if (node->getParent() != scene) {
        node->removeFromParentAndCleanup(false);
        scene->addChild(node, z);
    }
    return true;
}

// Holds the single owner in a function-local static, created on first use. It returns a reference
// so that the install and uninstall functions can replace or reset it.
std::unique_ptr<DesktopPlatform>& installed() {
    static std::unique_ptr<DesktopPlatform> platform;
    return platform;
}

} // namespace

// Matches the exact lower-case names; any other text, the empty one included, gives nullopt,
// leaving the caller to decide what to do.
std::optional<StoreMode> parseStoreMode(const std::string& text) {
    if (text == "approve") return StoreMode::APPROVE;
    if (text == "decline") return StoreMode::DECLINE;
    if (text == "cancel") return StoreMode::CANCEL;
    return std::nullopt;
}

const char* storeModeName(StoreMode mode) {
    switch (mode) {
    case StoreMode::APPROVE: return "approve";
    case StoreMode::DECLINE: return "decline";
    case StoreMode::CANCEL: return "cancel";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "approve";
}

DesktopPlatform::DesktopPlatform(Options options)
    : options_(std::move(options)), registry_(std::make_shared<JniHostRegistry>()) {
    registerMethods();
}

// The tick's lambda captures this object, so it is unscheduled first. Replies still waiting in
// pending_ are dropped without being delivered.
DesktopPlatform::~DesktopPlatform() {
    Director::getInstance()->getScheduler()->unschedule(kTickKey, this);
    if (banner_) banner_->removeFromParentAndCleanup(true);
    if (interstitial_) interstitial_->removeFromParentAndCleanup(true);
    // The registry is shared and may outlive this object; clearing it drops the lambdas that
    // capture this.
    registry_->clear();
}

std::string DesktopPlatform::getAnalyticsPath() const {
    return (std::filesystem::path(options_.dataDir) / "analytics.jsonl").string();
}

// A hidden banner is kept for reuse, so having a node does not mean it is showing; having a parent
// does.
Node* DesktopPlatform::getBanner() const { return banner_ && banner_->getParent() ? banner_.get() : nullptr; }
Node* DesktopPlatform::getInterstitial() const {
    return interstitial_ && interstitial_->getParent() ? interstitial_.get() : nullptr;
}

// A custom log receives the bare line; the "platform: " prefix is added only on standard output,
// which is flushed so the line appears at once even through a pipe.
void DesktopPlatform::say(const std::string& line) const {
    if (options_.log) {
        options_.log(line);
    } else {
        std::printf("platform: %s\n", line.c_str());
        std::fflush(stdout);
    }
}

// `fieldsJson` is inserted as it stands and must already be a complete JSON value, while `kind` is
// escaped here. The file is opened in append mode for each event, so earlier records stay.
void DesktopPlatform::appendAnalytics(const std::string& kind, const std::string& fieldsJson) {
    // The error is not examined: if the directory cannot be made, opening the file fails and the
    // stream check below catches it.
    std::error_code error;
    std::filesystem::create_directories(options_.dataDir, error);
    std::ofstream file(getAnalyticsPath(), std::ios::app | std::ios::binary);
    file << "{\"time\":" << jsonString(utcTimestamp()) << ",\"kind\":" << jsonString(kind)
         << ",\"fields\":" << fieldsJson << "}\n";
    // Pushes the buffered record out now, so that a write error shows in the stream state tested
    // next.
    file.flush();
    // Only the first failure is reported, to avoid a log line per event; later events still try to
    // write.
    if (!file && !analyticsFailed_) {
        analyticsFailed_ = true;
        say("analytics cannot be written to " + getAnalyticsPath());
    }
}

// Queues a reply so that it arrives after the requesting call has returned. The delay is counted
// in frame time: 0.5 s at 1/60 s per frame is about 30 ticks.
void DesktopPlatform::later(std::function<void()> deliver) {
    pending_.push_back({options_.storeDelaySeconds, std::move(deliver)});
    ensureTicking();
}

void DesktopPlatform::ensureTicking() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Called after each change of state, so it has to be harmless when repeated. Once started, the
    // tick keeps running until the destructor removes it, even with nothing to show or deliver.
    if (scheduler->isScheduled(kTickKey, this)) return;
    scheduler->schedule([this](float dt) { tick(dt); }, this, 0, kRepeatForever, 0, false, kTickKey);
}

void DesktopPlatform::tick(float dt) {
    // Replies due this frame; a delivery may queue more, which wait for later frames.
    std::vector<std::function<void()>> due;
    // Due replies are moved out in queue order, so requests falling due in the same frame are
    // answered in the order they were made.
    for (auto it = pending_.begin(); it != pending_.end();) {
        it->remaining -= dt;
        if (it->remaining <= 0) {
            due.push_back(std::move(it->deliver));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Run only after the loop over pending_ has ended: a delivery that calls later() appends to
    // that vector, which could invalidate an iterator still in use.
    for (auto& deliver : due) deliver();
    // Adverts are placed after the replies, so a banner that a reply asks for or hides is handled
    // in this same tick.
    placeBanner();
    placeInterstitial(dt);
}

void DesktopPlatform::placeBanner() {
    if (!bannerWanted_) {
        // Detached without cleanup and still held by banner_, so the next showing can reuse it.
        if (banner_ && banner_->getParent()) banner_->removeFromParentAndCleanup(false);
        return;
    }
    Size visible = Director::getInstance()->getVisibleSize();
    // The strip is built for one width, so a changed visible width needs a new one. The exact
    // comparison works because the node was given this very value as its width.
    if (!banner_ || banner_->getContentSize().width != visible.width) {
        if (banner_) banner_->removeFromParentAndCleanup(true);
        banner_ = makeAdvert(Size(visible.width, kBannerHeight), Color4B(250, 204, 21, 255),
                             Color4B(60, 45, 10, 255), kBannerHeight / 8, "desktop_ad_banner");
    }
    // Without a running scene the banner stays wanted, and the next tick tries again.
    if (!keepOnRunningScene(banner_, kAdvertZ)) return;
    // Positions count from the bottom: with a visible height of 1280, the top strip sits at 1280 -
    // 192 = 1088. It is set on every tick, so a new advert position takes effect without
    // rebuilding the node.
    float y = adPosition_ == kAdPositionTop ? visible.height - kBannerHeight : 0;
    banner_->setPosition(0, y);
}

void DesktopPlatform::placeInterstitial(float dt) {
    if (!interstitial_) return;
    // The time runs down even while no scene is there to carry the advert.
    interstitialLeft_ -= dt;
    if (interstitialLeft_ <= 0) {
        closeInterstitial();
        return;
    }
    // Moves the cover along after a scene change; one level above the banner, so that it hides the
    // banner too.
    keepOnRunningScene(interstitial_, kAdvertZ + 1);
}

void DesktopPlatform::closeInterstitial() {
    // Makes a second call harmless and keeps the closing line from being logged when nothing was
    // open.
    if (!interstitial_) return;
    interstitial_->removeFromParentAndCleanup(true);
    // Unlike the banner, the cover is not kept: the next showing builds one for the visible size
    // of that moment.
    interstitial_ = nullptr;
    interstitialLeft_ = 0;
    say("full-screen advert closed");
}

// Fills the registry once, from the constructor. Class, name and signature together select an
// implementation, which is how the two flurryTracking entries coexist; a signature changed here
// must change at its callers as well.
void DesktopPlatform::registerMethods() {
    JniHostRegistry& r = *registry_;
    const std::string utils = kNativeUtilsClass, activity = kHostActivityClass;

    // --- adverts ------------------------------------------------------------------------------
    r.registerStaticMethod(utils, "showAd", "()V", [this](const JniArguments&) {
        // Records only the wish; the tick creates and attaches the node, so the call also works
        // before a scene is running.
        bannerWanted_ = true;
        ensureTicking();
        return JniValue();
    });
    r.registerStaticMethod(utils, "hideAd", "()V", [this](const JniArguments&) {
        bannerWanted_ = false;
        ensureTicking();
        return JniValue();
    });
    r.registerStaticMethod(utils, "setAdPosition", "(I)V", [this](const JniArguments& a) {
        // Any value other than top counts as bottom, so adPosition_ holds only these two
        // constants.
        adPosition_ = a[0].asInt() == kAdPositionTop ? kAdPositionTop : kAdPositionBottom;
        ensureTicking();
        return JniValue();
    });
    r.registerStaticMethod(utils, "showInterstitialAd", "()V", [this](const JniArguments&) {
        // Set before the check for an existing cover, so asking again while one is showing
        // restarts its time instead of stacking a second.
        interstitialLeft_ = options_.interstitialSeconds;
        if (!interstitial_) {
            Size visible = Director::getInstance()->getVisibleSize();
            Layer* cover = makeAdvert(visible, Color4B(16, 18, 28, 235), Color4B(250, 204, 21, 255),
                                      visible.width / 16, "desktop_ad_interstitial");
            auto* swallow = EventListenerTouchOneByOne::create();
            swallow->setSwallowTouches(true);
            // Returning true claims the touch; together with swallowing, this keeps it from
            // listeners further down.
            swallow->onTouchBegan = [](Touch*, Event*) { return true; };
            Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, cover);
            // Stored before attaching, so the reference keeps the cover alive even when no scene
            // is running; a later tick then attaches it.
            interstitial_ = cover;
            // Attached right away rather than on the next tick, so the scene below is covered from
            // this call on.
            keepOnRunningScene(cover, kAdvertZ + 1);
        }
        say("full-screen advert shown");
        ensureTicking();
        return JniValue();
    });

    // --- store page, links, game services -----------------------------------------------------
    r.registerStaticMethod(utils, "rateApp", "()V", [this](const JniArguments&) {
        say("rate the game: the store page would open");
        return JniValue();
    });
    r.registerStaticMethod(utils, "openURL", sig({kString}, "V"), [this](const JniArguments& a) {
        say("open URL " + a[0].asString());
        return JniValue();
    });
    r.registerStaticMethod(utils, "openAppPackage", sig({kString}, "V"), [this](const JniArguments& a) {
        say("open app package " + a[0].asString());
        return JniValue();
    });
    r.registerStaticMethod(utils, "postATweet", sig({kString}, "V"), [this](const JniArguments& a) {
        say("tweet: " + a[0].asString());
        return JniValue();
    });
    // The answer stays false even after gameServicesSignIn, which only logs.
    r.registerStaticMethod(utils, "isSignedIn", "()Z", [](const JniArguments&) { return JniValue(false); });
    // Each lambda copies the pointer `name`, not the loop variable; it points to a string literal,
    // which outlives the loop.
    for (const char* name : {"gameServicesSignIn", "gameServicesSignOut", "showAchievements", "showLeaderboards"})
        r.registerStaticMethod(utils, name, "()V", [this, name](const JniArguments&) {
            say(std::string("game services: ") + name + " (not on desktop)");
            return JniValue();
        });
    for (const char* name : {"unlockAchievement", "showLeaderboard"})
        r.registerStaticMethod(utils, name, sig({kString}, "V"), [this, name](const JniArguments& a) {
            say(std::string("game services: ") + name + " " + a[0].asString() + " (not on desktop)");
            return JniValue();
        });
    r.registerStaticMethod(utils, "submitScore", sig({kString, "J"}, "V"), [this](const JniArguments& a) {
        say("game services: submitScore " + a[0].asString() + " " + std::to_string(a[1].asLong()) +
            " (not on desktop)");
        return JniValue();
    });
    r.registerStaticMethod(utils, "incrementAchievement", sig({kString, "I"}, "V"),
                           [this](const JniArguments& a) {
                               say("game services: incrementAchievement " + a[0].asString() + " " +
                                   std::to_string(a[1].asInt()) + " (not on desktop)");
                               return JniValue();
                           });

    // --- analytics ----------------------------------------------------------------------------
    r.registerStaticMethod(utils, "googleTracking", sig({kString, kString, kString, kString, "J"}, "V"),
                           [this](const JniArguments& a) {
                               const std::string screen = a[0].asString(), category = a[1].asString(),
                                                 action = a[2].asString(), label = a[3].asString();
                               // A screen name alone is a screen view, and its value is dropped.
                               // Anything else is an event: ("Shop", "ui", "tap", "play", 3) is
                               // stored with all five fields, and an empty screen is left out.
                               if (!screen.empty() && category.empty() && action.empty() && label.empty()) {
                                   appendAnalytics("screen", "{\"screen\":" + jsonString(screen) + "}");
                               } else {
                                   std::string fields = "{";
                                   if (!screen.empty()) fields += "\"screen\":" + jsonString(screen) + ",";
                                   fields += "\"category\":" + jsonString(category) + ",\"action\":" +
                                             jsonString(action) + ",\"label\":" + jsonString(label) +
                                             ",\"value\":" + std::to_string(a[4].asLong()) + "}";
                                   appendAnalytics("event", fields);
                               }
                               return JniValue();
                           });
    r.registerStaticMethod(activity, "flurryTracking", sig({kString}, "V"), [this](const JniArguments& a) {
        appendAnalytics("flurry", "{\"name\":" + jsonString(a[0].asString()) + "}");
        return JniValue();
    });
    r.registerStaticMethod(activity, "flurryTracking", sig({kString, "[Ljava/lang/String;", "[Ljava/lang/String;"}, "V"),
                           [this](const JniArguments& a) {
                               JniStringArray keys = a[1].asStringArray(), values = a[2].asStringArray();
                               std::string parameters = "{";
                               // Stops at the shorter array, so a key without a value is dropped:
                               // keys "level" and "result" with the single value "3" give only
                               // "level":"3".
                               for (size_t i = 0; i < keys.size() && i < values.size(); ++i)
                                   parameters += (i ? "," : "") + jsonString(keys[i]) + ":" + jsonString(values[i]);
                               // The first closing brace ends the parameters object opened above,
                               // the second the record's fields.
                               appendAnalytics("flurry", "{\"name\":" + jsonString(a[0].asString()) +
                                                             ",\"parameters\":" + parameters + "}}");
                               return JniValue();
                           });

    // --- Facebook -----------------------------------------------------------------------------
    r.registerStaticMethod(activity, "shareDialog", sig({kString, kString}, "V"), [this](const JniArguments& a) {
        say("share \"" + a[0].asString() + "\" / \"" + a[1].asString() + "\": no Facebook on desktop, not shared");
        // Answered inside the call itself, unlike the store's replies, so the caller must be ready
        // for the call-back before shareDialog returns.
        NativeCallbacks::nativeFBShareDialog(false);
        return JniValue();
    });
    r.registerStaticMethod(activity, "openFacebookPage", "()V", [this](const JniArguments&) {
        say("open the Facebook page");
        return JniValue();
    });

    // --- the sandbox store --------------------------------------------------------------------
    r.registerStaticMethod(utils, "queryIAPItems", sig({"[Ljava/lang/String;", "Z"}, "V"),
                           [this](const JniArguments& a) {
                               JniStringArray ids = a[0].asStringArray();
                               say("sandbox store: query of " + std::to_string(ids.size()) + " products");
                               // Captures a copy of the ids, because the reply runs long after
                               // this call's locals are gone.
                               later([ids] {
                                   // Both arrays are filled in step with `ids`, so one index
                                   // refers to the same product throughout; "gems" gives "sandbox"
                                   // and "gems (sandbox)". An empty query is still answered, with
                                   // empty arrays.
                                   JniStringArray second, third;
                                   for (const std::string& id : ids) {
                                       second.push_back("sandbox");
                                       third.push_back(id + " (sandbox)");
                                   }
                                   NativeCallbacks::nativeQueryIAPItems(ids, second, third,
                                                                        JniBooleanArray(ids.size(), false));
                               });
                               return JniValue();
                           });
    r.registerStaticMethod(utils, "purchaseIAPItem", sig({kString, "Z"}, "V"), [this](const JniArguments& a) {
        std::string id = a[0].asString();
        // Read at the request and carried into the reply, so the announced outcome and the
        // delivered one agree.
        StoreMode mode = options_.storeMode;
        say("sandbox store: purchase of " + id + " (" + (a[1].asBool() ? "consumable" : "kept") + "), will " +
            storeModeName(mode));
        later([this, id, mode] {
            say("sandbox store: purchase of " + id + " " +
                (mode == StoreMode::APPROVE ? "approved" : mode == StoreMode::DECLINE ? "declined" : "cancelled"));
            // The game receives only success or failure: declined and cancelled both arrive as
            // false and differ only in the log.
            NativeCallbacks::nativePurchaseItem(id, mode == StoreMode::APPROVE);
        });
        return JniValue();
    });
    r.registerStaticMethod(utils, "consumeIAPItem", sig({kString}, "V"), [this](const JniArguments& a) {
        say("sandbox store: consumed " + a[0].asString());
        return JniValue();
    });
}

void installDesktopPlatform(const std::string& dataDir, StoreMode mode) {
    DesktopPlatform::Options options;
    // The delays and the log keep their defaults from Options; only the directory and the store
    // mode are chosen here.
    options.dataDir = dataDir.empty() ? FileUtils::getInstance()->getWritablePath() : dataDir;
    options.storeMode = mode;
    installDesktopPlatform(std::move(options));
}

DesktopPlatform* installDesktopPlatform(DesktopPlatform::Options options) {
    // The old instance goes first, so its tick and registry are detached before the new one is
    // built. The returned pointer is not owned by the caller and is valid until the next install
    // or uninstall.
    uninstallDesktopPlatform();
    installed() = std::make_unique<DesktopPlatform>(std::move(options));
    JniBridge::setBackend(installed()->getRegistry());
    return installed().get();
}

DesktopPlatform* getDesktopPlatform() { return installed().get(); }

void uninstallDesktopPlatform() {
    if (!installed()) return;
    // Clears the backend only if it is still this platform's registry, leaving one that was set
    // since in place. It comes before the reset, whose destructor empties the registry.
    if (JniBridge::getBackend() == installed()->getRegistry()) JniBridge::setBackend(nullptr);
    installed().reset();
}

} // namespace bq::desktop
