/*
 * Plays one level by looking at the board and its dialogs and queuing touches on the director.
 * runAutoplayLevel starts a fresh run, then alternates think() and stepFrame() until the bot
 * finishes or the callback stops it. think() is a ladder of early returns whose order matters: end
 * of run, finger on a chain, waiting, win, game over, pause, and last a new move from the planner.
 * A planned chain becomes waypoints in route_, sent one per call, while waitUntil_ holds back the
 * rest after a tap or move. Its delays are counted in calls of think(), not in seconds.
 */
#include "bot/Autoplay.h"

#include "bot/FreshRun.h"

#include <cstdio>
#include <cstdlib>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "gameplay/GameplayLayer.h"
#include "gameplay/HudLayer.h"
#include "gameplay/HudTags.h"

using namespace engine;

namespace {
constexpr int kFinger = 0;
constexpr uint64_t kReadDialogFrames = 45;

bool visibleToTheTop(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Depth first, the node before its children. A hidden match does not end the search, so a visible
// node of the same name further on is still found.
Node* findNamed(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name && visibleToTheTop(root)) return root;
    for (Node* child : root->getChildren())
        if (Node* found = findNamed(child, name)) return found;
    return nullptr;
}

Vec2 centreOf(const Node* node) {
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}
} // namespace

AutoplayOptions autoplayOptionsFor(BotModel model, long seed) {
    AutoplayOptions options;
    options.model = model;
    options.seed = static_cast<uint64_t>(seed);
    if (model == BotModel::Casual) {
        // With 0 the PLAY ON branch in think() can't be taken, so the first out-of-moves dialog is
        // closed.
        options.maxContinues = 0;
        // A look over the board before each move, and a finger slower than the expert's.
        options.thinkFramesMin = 40;
        options.thinkFramesMax = 130;
        // With the clock running a player hurries.
        options.hurriedThinkFramesMin = 10;
        options.hurriedThinkFramesMax = 40;
        options.framesPerPet = 6;
    }
    return options;
}

bool parseBotModel(const std::string& text, BotModel& model) {
    if (text == "expert") model = BotModel::Expert;
    else if (text == "casual") model = BotModel::Casual;
    else return false;
    return true;
}

const char* botModelName(BotModel model) { return model == BotModel::Casual ? "casual" : "expert"; }

AutoplayBot::AutoplayBot(AutoplayOptions options)
    : options_(options), startFrame_(Director::getInstance()->getTotalFrames()), random_(options.seed) {}

// Returns the frame to wait until, not a length: at frame 100, with settleFrames 24 and a drawn
// pause of 20, it gives 144. A range with high not above low draws nothing and uses low.
uint64_t AutoplayBot::pauseAfterMove() {
    const bool timed = LevelManager::getInstance()->getMapData().timetype == 0;
    const int low = timed ? options_.hurriedThinkFramesMin : options_.thinkFramesMin;
    const int high = timed ? options_.hurriedThinkFramesMax : options_.thinkFramesMax;
    const int think = high > low ? random_.between(low, high) : low;
    return frame_ + static_cast<uint64_t>(options_.settleFrames + think);
}

GameplayLayer* AutoplayBot::findPlayField() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<GameplayLayer*>(child)) return layer;
    return nullptr;
}

Node* AutoplayBot::findVisibleNamed(const std::string& name) {
    return findNamed(Director::getInstance()->getRunningScene(), name);
}

void AutoplayBot::touchDown(Vec2 p) { Director::getInstance()->queueTouchBegan(kFinger, p); fingerDown_ = true; lastPoint_ = p; }
void AutoplayBot::touchMove(Vec2 p) { Director::getInstance()->queueTouchMoved(kFinger, p); lastPoint_ = p; }
void AutoplayBot::touchUp(Vec2 p) { Director::getInstance()->queueTouchEnded(kFinger, p); fingerDown_ = false; }

// Press and release are queued in the same frame. False for a null node lets callers pass a lookup
// straight in and fall back when the button isn't there.
bool AutoplayBot::tapNode(Node* node) {
    if (!node) return false;
    Vec2 p = centreOf(node);
    touchDown(p);
    touchUp(p);
    waitUntil_ = frame_ + 20;
    return true;
}

void AutoplayBot::takeSample() {
    if (!options_.sample) return;
    const strCurrentData current = LevelManager::getInstance()->getCurrentData();
    AutoplaySample sample;
    sample.frame = frame_;
    sample.movesLeft = current.movesLeft;
    sample.timeLeft = current.timeLeft;
    sample.score = current.score;
    for (int i = 0; i < 3; ++i) sample.colourCount[i] = current.colourCount[i];
    samples_.push_back(sample);
}

void AutoplayBot::finish(bool won, bool timedOut) {
    // A run cut off by the frame limit may end in mid-chain, so the finger is lifted where it last
    // was.
    if (fingerDown_) touchUp(lastPoint_);
    takeSample();
    finished_ = true;
    LevelManager* levels = LevelManager::getInstance();
    strCurrentData current = levels->getCurrentData();
    result_.level = levels->getCurrMapId() + 1;
    result_.won = won;
    result_.timedOut = timedOut;
    result_.score = current.score;
    result_.stars = won ? levels->getCurrStar() : 0;
    if (!targetReached_) {
        result_.movesLeft = current.movesLeft;
        result_.timeLeft = current.timeLeft;
    }
    result_.frames = frame_;
}

// Needs at least one pet, since route_.front() is read; think() returns earlier on an empty plan.
// Three pets at framesPerPet 3 give 1 + 2 * 3 = 7 points: the first is the touch down, the other
// six go out one per call, and the call after them lifts the finger.
void AutoplayBot::startMove(const PlannedMove& move) {
    route_.clear();
    routeIndex_ = 0;
    Pet* previous = nullptr;
    for (Pet* pet : move.pets) {
        if (previous) {
            for (int k = 1; k < options_.framesPerPet; ++k) {
                float t = static_cast<float>(k) / static_cast<float>(options_.framesPerPet);
                // In-between points carry no pet, so continueMove() takes them as they are and
                // re-aims only at the pets themselves.
                route_.push_back({Vec2::lerp(previous->getPosition(), pet->getPosition(), t), nullptr});
            }
        }
        route_.push_back({pet->getPosition(), pet});
        previous = pet;
    }
    touchDown(route_.front().point);
    routeIndex_ = 1;
}

void AutoplayBot::continueMove() {
    GameplayLayer* board = findPlayField();
    if (!board || routeIndex_ >= route_.size()) {
        touchUp(lastPoint_);
        route_.clear();
        ++chainsMade_;
        waitUntil_ = pauseAfterMove();
        return;
    }
    // The pet pointer dates from the start of the move, so containsPet is asked before its
    // position is read. For a pet no longer on the board the recorded point serves.
    Waypoint& next = route_[routeIndex_++];
    // Aim at where the pet is now: the board keeps moving a little under the finger.
    Vec2 p = next.pet && board->containsPet(next.pet) ? next.pet->getPosition() : next.point;
    touchMove(p);
}

void AutoplayBot::think() {
    // The first call makes this 1, which leaves 0 free to mean "not yet" in wonAt_, closedAt_ and
    // gameOverSeenAt_.
    ++frame_;
    if (finished_) return;
    if (frame_ > options_.frameLimit) {
        finish(false, true);
        return;
    }
    if (Director::getInstance()->getTotalFrames() == startFrame_) return;
    GameplayLayer* board = findPlayField();
    if (!board || !board->getHud()) return;
    HudLayer* hud = board->getHud();
    LevelManager* levels = LevelManager::getInstance();
    // Stands above the finger and wait returns, so the counters are caught on the first call that
    // sees the target reached, even in mid-chain.
    if (!targetReached_ && levels->IsGameWin()) {
        targetReached_ = true;
        strCurrentData current = levels->getCurrentData();
        result_.movesLeft = current.movesLeft;
        result_.timeLeft = current.timeLeft;
    }

    if (fingerDown_ && !route_.empty()) {
        continueMove();
        return;
    }
    if (frame_ < waitUntil_) return;

    if (hud->getIsShowGameWin()) {
        if (!wonAt_) wonAt_ = frame_;
        // A win first seen at frame 1000 finishes the run at 1091.
        if (frame_ - wonAt_ > 90) finish(true);
        return;
    }
    // Tested before the dialog itself, so one that has been closed is not tapped again while it is
    // still showing.
    if (closedAt_) {
        if (frame_ - closedAt_ > 90) finish(false);
        return;
    }
    if (!hud->getIsShowGameOver()) {
        // Cleared so that another dialog after PLAY ON gets its own reading time.
        gameOverSeenAt_ = 0;
    } else if (!gameOverSeenAt_) {
        // A player reads the dialog once it has opened: a tap while it still scales up falls through.
        gameOverSeenAt_ = frame_;
        waitUntil_ = frame_ + kReadDialogFrames;
        return;
    }
    if (hud->getIsShowGameOver()) {
        int coins = levels->getSaveData().currcoin;
        // The tap comes last in the condition because it acts: it is queued only when coins and
        // continues allow it.
        if (coins >= 1500 && result_.continues < options_.maxContinues && tapNode(findVisibleNamed("playon"))) {
            ++result_.continues;
            return;
        }
        if (tapNode(findVisibleNamed("close"))) {
            closedAt_ = frame_;
            return;
        }
        // Without the out-of-moves dialog there is nothing left to try.
        closedAt_ = frame_;
        return;
    }
    if (paused_) {
        // Until the button can be found paused_ stays set, and the next call tries again.
        if (tapNode(findVisibleNamed("resume"))) paused_ = false;
        return;
    }
    // No wait is set here, so a busy board is looked at again on the next call.
    if (!board->isScheduled("ticked") || board->getIsInputLocked() || board->getChainHead() || hud->isItemUsing() ||
        levels->IsGameWin() || levels->IsGameOver())
        return;
    // Bomb taps don't count towards the two, as only continueMove() raises chainsMade_. pauseOnce
    // is cleared before the button is looked up, so a missing button is not sought again.
    if (options_.pauseOnce && chainsMade_ == 2 && !paused_) {
        options_.pauseOnce = false;
        if (Node* pauseButton = hud->getMenu() ? hud->getMenu()->getChildByTag(kPauseButtonTag) : nullptr) {
            paused_ = tapNode(pauseButton);
            return;
        }
    }
    PlannedMove move = options_.model == BotModel::Casual ? planner_.planCasual(*board, random_, options_.casual)
                                                          : planner_.plan(*board);
    if (move.pets.empty()) {
        // Nothing to link: shake the board (free from level 3 on), or wait for the refill.
        if (Node* shuffle = hud->getMenu() ? hud->getMenu()->getChildByTag(kShuffleButtonTag) : nullptr; shuffle && shuffle->isVisible())
            tapNode(shuffle);
        // Replaces the 20 frames tapNode() set, so the wait is settleFrames whether or not a
        // shuffle was tapped.
        waitUntil_ = frame_ + static_cast<uint64_t>(options_.settleFrames);
        return;
    }
    // Comes after the empty-plan return, so shuffles and refill waits leave no sample.
    takeSample();
    if (move.isBombTap) {
        touchDown(move.pets.front()->getPosition());
        touchUp(move.pets.front()->getPosition());
        waitUntil_ = pauseAfterMove();
        return;
    }
    startMove(move);
}

AutoplayResult runAutoplayLevel(int level, long seed, const AutoplayOptions& options, const std::function<bool()>& eachFrame,
                                std::vector<AutoplaySample>* samples) {
    Director* director = Director::getInstance();
    startFreshRun(level, seed);
    AutoplayBot bot(options);
    while (!bot.isFinished()) {
        // Must come before stepFrame(), so that the touches are queued for that frame.
        bot.think();
        director->stepFrame();
        if (eachFrame && !eachFrame()) break;
    }
    AutoplayResult result = bot.getResult();
    // When eachFrame stops the run, finish() has not filled in the result, so the level is set
    // here.
    result.level = level;
    if (samples) *samples = bot.getSamples();
    return result;
}

std::string formatAutoplaySamples(int level, long seed, const std::vector<AutoplaySample>& samples) {
    std::string text;
    // With 32-bit int and 64-bit long the longest line is 175 characters, so it fits uncut.
    char line[192];
    for (const AutoplaySample& s : samples) {
        std::snprintf(line, sizeof line, "sample level %d seed %ld frame %llu moves %d time %d score %d colours %d %d %d\n", level,
                      seed, static_cast<unsigned long long>(s.frame), s.movesLeft, s.timeLeft, s.score, s.colourCount[0],
                      s.colourCount[1], s.colourCount[2]);
        text += line;
    }
    return text;
}

// "3-5,8" gives 3, 4, 5, 8. Order and repeats are kept, and one bad part empties the whole list.
std::vector<int> parseLevelList(const std::string& text) {
    // Digits only, at most three of them: no sign, no spaces, nothing that could wrap around.
    auto number = [](const std::string& part, int& value) {
        if (part.empty() || part.size() > 3) return false;
        for (char c : part)
            if (c < '0' || c > '9') return false;
        value = std::atoi(part.c_str());
        return value >= 1 && value <= 100;
    };
    std::vector<int> levels;
    size_t at = 0;
    // The "or equal" lets an empty text or a trailing comma yield an empty last part, which
    // number() rejects.
    while (at <= text.size()) {
        size_t comma = text.find(',', at);
        std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        size_t dash = part.find('-');
        int first = 0, last = 0;
        if (!number(part.substr(0, dash), first)) return {};
        if (dash == std::string::npos) last = first;
        else if (!number(part.substr(dash + 1), last) || last < first) return {};
        for (int n = first; n <= last; ++n) levels.push_back(n);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return levels;
}
