// The HUD's layout, its per-frame refresh of counters and bars, the clock and power mode.
#include "gameplay/HudLayer.h"

#include <cstdio>

#include "GameManager.h"
#include "LevelManager.h"
#include "Lib/AnimatePacker.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "gameplay/Pet.h"
#include "gameplay/HudTags.h"

using namespace engine;

namespace {
// The same z as most popups have in HudControls.cpp, so init must add these labels before it calls
// createPopups, or the numbers would be drawn over the popups.
constexpr int kCounterZ = 10000;

// Null when no child carries the tag, as with the colour counters on a level without colour
// targets; callers must test it.
Label* counterLabel(HudLayer* hud, int tag) { return dynamic_cast<Label*>(hud->getChildByTag(tag)); }

// The fill grows from the left edge and only in width. Null when the picture is not found, and
// then the caller leaves out the bar and its back.
ProgressTimer* makeBar(Vec2 position) {
    Sprite* fill = Sprite::createWithSpriteFrameName("bar_target_score_1.png");
    if (!fill) return nullptr;
    ProgressTimer* bar = ProgressTimer::create(fill);
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPosition(position);
    bar->setPercentage(0);
    return bar;
}
} // namespace

HudLayer* HudLayer::create() { return createAndInit<HudLayer>(); }

HudLayer::HudLayer() = default;

// Lays out the HUD for the level that is current now, so the level must be chosen first. It ends
// paused, with the menu disabled and the moves and seconds hidden, until start() is called; the
// display is already refreshed by update in the meantime.
bool HudLayer::init() {
    if (!Layer::init()) return false;
    Size win = Director::getInstance()->getVisibleSize();
    float W = win.width, H = win.height;

    // Indexed by label tag; tags below kScoreLabelTag take their place from targets instead. Two
    // entries are the same point, so their labels must not be visible together.
    labelPositions = {Vec2(0, -500), Vec2(0, -500), Vec2(0, -500), Vec2(0, 0),
                      Vec2(3 * W / 4 + 30, H - 95), Vec2(W / 2, H - 135), Vec2(W / 4, H - 95),
                      Vec2(W - 300, H - 260), Vec2(W / 2, H - 135)};

    // Power-mode lamps: a bow across the top, mirrored about the middle.
    lampNode = Node::create();
    lampNode->setVisible(false);
    addChild(lampNode, -1);
    // Holds the left half only. Lamps 0 and 9 both use the first point: 177 - 812 = -635 puts them
    // 635 left and right of the middle, 437 below the top.
    const Vec2 bow[5] = {{177, 437}, {287, 393}, {413, 357}, {555, 339}, {709, 321}};
    for (int i = 0; i < 10; ++i) {
        Sprite* lamp = Sprite::createWithSpriteFrameName("lamp_on.png");
        if (!lamp) continue;
        Vec2 b = bow[i < 5 ? i : 9 - i];
        lamp->setPosition(i < 5 ? Vec2(W / 2 + b.x - 812, H - b.y) : Vec2(W / 2 - (b.x - 812), H - b.y));
        lamp->setAnchorPoint({0.5f, 1});
        lampNode->addChild(lamp, 0, kLampTagBase + i);
        // Each lamp starts 0.05 seconds after the one before it, the last at 0.45, so the light
        // runs along the bow.
        lamp->runAction(Sequence::create({DelayTime::create(0.05f * i), CallFunc::create([this, lamp] { onAnimStart(lamp); })}));
    }

    strMapData map = LevelManager::getInstance()->getMapData();
    std::array<Vec2, 3> targets = getPosForPets(map.totalneededpetcolor);

    if (ProgressTimer* power = makeBar({W / 2 - 300, 80})) {
        addChild(power, 3, kPowerBarTag);
        if (Sprite* back = Sprite::createWithSpriteFrameName("bar_target_score_0.png")) {
            back->setPosition(power->getPosition());
            addChild(back, 1, kPowerBarBackTag);
        }
    }
    if (Sprite* coinIcon = Sprite::createWithSpriteFrameName("icon_coin.png")) {
        coinIcon->setPosition(130, H - 90);
        addChild(coinIcon, 3);
    }

    // Colour counters join the HUD only when maptype is 1. On other levels their tags have no
    // child, and the code that looks them up passes over them.
    for (int i = kColourCountTagBase; i <= kCounterLabelTagLast; ++i) {
        if (i == kColourCountTagBase + 3) continue;  // three colour targets at most
        const bool yellow = i < kColourCountTagBase + 3 || i == kCoinsLabelTag;
        const char* font = yellow ? "font_yellow.fnt" : "font_white.fnt";
        Label* label = Label::createWithBMFont(font, "");
        if (!label) continue;
        // A size of 30 is the font's own size; 45 would give a scale of 1.5.
        label->setScale(labelSizes[i] / 30.0f);
        if (i >= kScoreLabelTag) {
            label->setPosition(labelPositions[i]);
            addChild(label, kCounterZ, i);
        } else if (map.maptype == 1) {
            // Around this point the pet stands 100 to the left and the count 100 to the right; the
            // check mark, hidden until the target is reached, lies between them.
            Vec2 p = targets[i];
            label->setPosition(p + Vec2(100, 5));
            addChild(label, 4, i);
            if (Sprite* check = Sprite::createWithSpriteFrameName("symbol_check.png")) {
                check->setPosition(p + Vec2(10, 5));
                check->setScale(0.7f);
                check->setVisible(false);
                addChild(check, 5, kCheckTagBase + i);
            }
            if (Armature* pet = Armature::create(Pet::armatureNameFor(static_cast<ePetColor>(map.petcolor[i])))) {
                pet->getAnimation()->play("normal", -1, 1);
                pet->setScale(0.35f);
                pet->setPosition(p + Vec2(-100, 5));
                addChild(pet, 3);
            }
        }
    }

    if (Label* caption = Label::createWithBMFont("font_white.fnt", map.timetype == 1 ? "Move" : "Time")) {
        caption->setAnchorPoint({0.5f, 1});
        caption->setScale(0.85f);
        caption->setPosition(W / 2, H);
        addChild(caption, 1);
    }

    // Only maptype 0 gets the score bar and its caption. Elsewhere the needed score is hidden once
    // here; refreshDisplay goes on writing its text but does not make it visible again.
    if (map.maptype == 0) {
        if (ProgressTimer* scoreBar = makeBar({W / 2, H - 260})) {
            addChild(scoreBar, 3, kScoreBarTag);
            if (Sprite* back = Sprite::createWithSpriteFrameName("bar_target_score_0.png")) {
                back->setPosition(scoreBar->getPosition());
                addChild(back, 1, kScoreBarBackTag);
            }
        }
        if (Sprite* caption = Sprite::createWithSpriteFrameName("lb_score_target.png")) {
            caption->setPosition(300, H - 260);
            addChild(caption, 3);
        }
    } else if (Node* needed = getChildByTag(kTargetScoreLabelTag)) {
        needed->setVisible(false);
    }

    menu = Menu::create();
    addChild(menu, 5);
    // Both buttons share this callback and onSelected tells them apart by tag: a sender without
    // kPauseButtonTag is taken for the shuffle button.
    auto select = [this](Ref* sender) { onSelected(static_cast<Node*>(sender)); };
    if (auto* pauseButton = MenuItemSprite::create(Sprite::createWithSpriteFrameName("btn_pause_play_0.png"),
                                                   Sprite::createWithSpriteFrameName("btn_pause_play_0.png"), select)) {
        pauseButton->setAnchorPoint({1, 1});
        pauseButton->setPosition(W / 2 - 10, H / 2);
        menu->addChild(pauseButton, 1, kPauseButtonTag);
    }
    if (auto* shuffle = MenuItemSprite::create(Sprite::createWithSpriteFrameName("btn_suffle_0.png"),
                                               Sprite::createWithSpriteFrameName("btn_suffle_1.png"), select)) {
        shuffle->setAnchorPoint({1, 0.5f});
        shuffle->setPosition(getPosByTag(kBoosterIconTagBase) - Vec2(300, H / 2 + 10));
        menu->addChild(shuffle, 1, kShuffleButtonTag);
        // Level ids count from 0, so the first two levels have no shuffle button to see or press.
        if (LevelManager::getInstance()->getCurrMapId() < 2) {
            shuffle->setVisible(false);
            shuffle->setEnabled(false);
        }
    }

    for (const char* frame : {"topbar_play.png", "bottom_play.png"}) {
        Sprite* bar = Sprite::createWithSpriteFrameName(frame);
        if (!bar) continue;
        // The first letter of the picture's name decides the edge: with a t the bar hangs from the
        // top, otherwise it stands on the bottom. Renamed pictures must keep to this.
        bool top = frame[0] == 't';
        bar->setAnchorPoint({0.5f, top ? 1.0f : 0.0f});
        bar->setPosition(W / 2, top ? H : 0);
        addChild(bar, 0);
    }

    char level[16];
    std::snprintf(level, sizeof level, "%d", LevelManager::getInstance()->getCurrMapId() + 1);
    if (Label* number = Label::createWithBMFont("font_white.fnt", level)) {
        number->setScale(1.3f);
        number->setAnchorPoint({0, 0.5f});
        number->setPosition(530, 210);
        addChild(number, 1);
    }
    if (Sprite* caption = Sprite::createWithSpriteFrameName("lb_level_play.png")) {
        caption->setPosition(320, 200);
        addChild(caption, 1);
    }

    // Booster bar.
    Vec2 slot0 = getPosByTag(kBoosterIconTagBase), slot1 = getPosByTag(kBoosterIconTagBase + 1);
    // Both frames stand at the second slot's height, 80, although the first icon's own place is at
    // 100. They are drawn whether or not a booster was chosen.
    for (Vec2 p : {slot1, Vec2(slot0.x, slot1.y)}) {
        if (Sprite* frame = Sprite::createWithSpriteFrameName("top_slot.png")) {
            frame->setScale(2);
            frame->setPosition(p);
            addChild(frame, 98);
        }
    }
    const bool* chosen = LevelManager::getInstance()->getItemSelecteds();
    const char* icons[2] = {"item_bomb_0.png", "item_magic_0.png"};
    for (int index = 0; index < 2; ++index) {
        // A booster not chosen gets no tagged icon, and onTouchBegan, which looks icons up by tag,
        // then has nothing to drag.
        if (!chosen[index]) continue;
        Vec2 p = getPosByTag(kBoosterIconTagBase + index);
        Sprite* icon = Sprite::createWithSpriteFrameName(icons[index]);
        // The tagged icon follows the finger, while this copy just beneath it stays behind and
        // marks the slot.
        Sprite* fixed = Sprite::createWithSpriteFrameName(icons[index]);
        if (!icon || !fixed) continue;
        icon->setPosition(p);
        addChild(icon, 100, kBoosterIconTagBase + index);
        fixed->setPosition(p);
        addChild(fixed, 99);
        if (Label* uses = Label::createWithBMFont("font_white.fnt", "")) {
            uses->setScale(0.75f);
            uses->setPosition(p.x + 10, slot0.y - 20);
            addChild(uses, 101, kBoosterUsesTagBase + index);
        }
    }
    // The third choice is not dragged; this label is its only sign on the HUD.
    if (chosen[2]) {
        if (Label* multiplier = Label::createWithBMFont("font_yellow.fnt", "x1.5")) {
            multiplier->setAnchorPoint({0, 0.5f});
            multiplier->setPosition(50, H - 150);
            addChild(multiplier, 1000);
        }
    }

    lampTimer = 10;
    // A listener set before init would be lost here, so it has to be set afterwards.
    listener = nullptr;
    draggedItem = nullptr;
    // Holds back stepClock, which would otherwise set the play time from a clock still at 0 before
    // start() has read the level's time.
    isPaused = true;
    clock = 0;
    for (int tag : {kMovesLabelTag, kSecondsLabelTag})
        if (Node* label = getChildByTag(tag)) label->setVisible(false);
    menu->setEnabled(false);

    createPopups();

    touchListener = EventListenerTouchOneByOne::create();
    // onTouchBegan also claims touches that hit no booster; as they are not swallowed, they still
    // go on to the listeners behind the HUD.
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);
    scheduleUpdate();
    return true;
}

// A frame of the HUD: the rules it owns first (target sounds, power mode), then the display,
// then the level clock.
void HudLayer::update(float dt) {
    // Has to come before refreshDisplay: a check mark still hidden is the sign that the sound is
    // due, and refreshDisplay shows the mark in the same frame.
    announceReachedTargets();
    stepPowerMode(dt);
    refreshDisplay();
    stepClock(dt);
}

// Stops at 0 and passes on whole seconds, cut off: 4.9 is reported as 4, and 0 already during the
// last second. It also runs on move-limited levels, where the seconds are hidden.
void HudLayer::stepClock(float dt) {
    if (isPaused) return;
    clock = std::max(0.0f, clock - dt);
    LevelManager::getInstance()->setPlayTime(static_cast<int>(clock));
}

// Plays the sound once for each colour target. One reached while isPaused is set gets its mark
// from refreshDisplay but no sound.
void HudLayer::announceReachedTargets() {
    if (isPaused) return;
    LevelManager* levels = LevelManager::getInstance();
    const strMapData& map = levels->getMapData();
    const strCurrentData& current = levels->getCurrentData();
    // The tag is also the index into colourCount and neededcolor, so the colour tags must stay
    // within those arrays.
    for (int tag = kColourCountTagBase; tag < kColourCountTagBase + 3; ++tag) {
        Node* check = getChildByTag(kCheckTagBase + tag);
        if (counterLabel(this, tag) && check && current.colourCount[tag] >= map.neededcolor[tag] && !check->isVisible())
            GameManager::getInstance()->playEffect("sounds/game_complete_label.mp3");
    }
}

// While powerFull is set, lampTimer runs from 10 to 0; the frame that finds it used up resets the
// power and winds the timer up for the next time. Each path also sets powerBarShows, which
// refreshDisplay reads later in the same frame.
void HudLayer::stepPowerMode(float dt) {
    LevelManager* levels = LevelManager::getInstance();
    if (levels->getCurrentData().powerFull) {
        showLamp();
        if (lampTimer <= 0) {
            levels->resetPower();
            lampTimer = 10;
            powerBarShows = PowerBarShows::EMPTIED;
        } else {
            // Once the level is won or lost the timer stands still, so power mode does not run out
            // behind the closing popups.
            if (!levels->IsGameOver() && !levels->IsGameWin()) lampTimer -= dt;
            powerBarShows = PowerBarShows::LAMP_TIME;
        }
        return;
    }
    // Outside power mode the lamps burn once the targets are complete and go out during normal
    // play. While isShowGameOver is set, neither branch runs and they stay as they were.
    if (!isShowGameOver && isShowTargetComplete) showLamp();
    else if (!isShowGameOver && !isShowGameWin) hideLamp();
    powerBarShows = PowerBarShows::METER;
}

// Sets the text only when a number differs from the one stored for the slot, which spares the
// label a rebuild in every frame. Each label needs a slot of its own. A format with a single %d
// ignores the second number.
void HudLayer::showNumber(Label* label, size_t slot, const char* format, int value, int second) {
    std::pair<int, int>& shown = shownNumbers[slot];
    if (shown.first == value && shown.second == second) return;
    shown = {value, second};
    char text[32];
    std::snprintf(text, sizeof text, format, value, second);
    label->setString(text);
}

void HudLayer::refreshDisplay() {
    LevelManager* levels = LevelManager::getInstance();
    const strMapData& map = levels->getMapData();
    const strCurrentData& current = levels->getCurrentData();
    const strSaveData& save = levels->getSaveData();
    const int* items = levels->getCurrItems();

    for (int tag = kColourCountTagBase; tag <= kCounterLabelTagLast; ++tag) {
        Label* label = counterLabel(this, tag);
        if (!label) continue;
        label->setAnchorPoint({0.5f, 0.5f});
        // Counters take the slots from 0 by tag and the booster labels those from kCounterSlots
        // on, so no two share a stored pair.
        const size_t slot = static_cast<size_t>(tag - kColourCountTagBase);
        if (tag < kColourCountTagBase + 3) {
            showNumber(label, slot, "%d/%d", current.colourCount[tag], map.neededcolor[tag]);
            // At 5/5 the count gives way to the check mark. A needed count of 0 is reached from
            // the first frame.
            bool reached = current.colourCount[tag] >= map.neededcolor[tag];
            label->setVisible(!reached);
            if (Node* check = getChildByTag(kCheckTagBase + tag)) check->setVisible(reached);
            continue;
        }
        switch (tag) {
        case kScoreLabelTag: showNumber(label, slot, "%d", current.score); break;
        case kMovesLabelTag: showNumber(label, slot, "%d", current.movesLeft); break;
        case kCoinsLabelTag: showNumber(label, slot, "%d", save.currcoin); break;
        case kTargetScoreLabelTag: showNumber(label, slot, "%d", map.neededscore); break;
        case kSecondsLabelTag: showNumber(label, slot, "%d", current.timeLeft); break;
        default: break;
        }
    }
    for (int index = 0; index < 2; ++index)
        if (Label* uses = counterLabel(this, kBoosterUsesTagBase + index))
            showNumber(uses, kCounterSlots + static_cast<size_t>(index), "x%d", items[index]);

    if (auto* bar = dynamic_cast<ProgressTimer*>(getChildByTag(kPowerBarTag))) {
        int pct = 0;
        switch (powerBarShows) {
        case PowerBarShows::METER: {
            pct = levels->getPowerPercent();
            // A change of the meter flashes its back red.
            Node* back = getChildByTag(kPowerBarBackTag);
            // The bar still holds the value drawn last, so a rise from 40 to 45 flashes once and a
            // steady 45 does not. The tint then brings the back to plain white within half a
            // second.
            if (pct != static_cast<int>(bar->getPercentage()) && back) {
                back->setColor(Color3B::RED);
                back->runAction(TintTo::create(0.5f, 255, 255, 255));
            }
            break;
        }
        // Drains the bar with the time left: 2.5 of the 10 seconds give 25.
        case PowerBarShows::LAMP_TIME: pct = static_cast<int>(lampTimer / 10 * 100); break;
        case PowerBarShows::EMPTIED: pct = 0; break;
        }
        bar->setPercentage(static_cast<float>(pct));
    }
    // A needed score of 0 would divide by zero, so the bar is then left alone. A score of 450 out
    // of 1800 gives 25.
    if (auto* scoreBar = dynamic_cast<ProgressTimer*>(getChildByTag(kScoreBarTag)))
        if (map.neededscore != 0)
            scoreBar->setPercentage(static_cast<float>(current.score) / static_cast<float>(map.neededscore) * 100);
}

// Lifts the state init left behind: the clock takes the level's time, the menu answers, and just
// one counter is shown, the moves when timetype is 1 and the seconds otherwise.
void HudLayer::start() {
    clock = static_cast<float>(LevelManager::getInstance()->getCurrentData().timeLeft);
    isPaused = false;
    if (menu) menu->setEnabled(true);
    bool moveLimited = LevelManager::getInstance()->getMapData().timetype == 1;
    if (Node* moves = getChildByTag(kMovesLabelTag)) moves->setVisible(moveLimited);
    if (Node* seconds = getChildByTag(kSecondsLabelTag)) seconds->setVisible(!moveLimited);
}

// Stops the clock and the target sounds, while the display goes on refreshing. The flag also keeps
// onPopupClose from resuming the level when a hint closes late.
void HudLayer::onGameOver(int) { isPaused = true; }

// Called in every frame the lamps are on; the isLampMusic flag lets the music change only on the
// first, or the tune would start over each frame.
void HudLayer::showLamp() {
    GameManager* game = GameManager::getInstance();
    if (!game->isLampMusic) {
        game->stopSound("");
        game->playBackground("sounds/bg_happy_whistler.mp3");
        game->isLampMusic = true;
    }
    lampNode->setVisible(true);
}

// The flag is kept in GameManager and not in the HUD, so a HUD created while the lamp music plays
// still switches it back here.
void HudLayer::hideLamp() {
    GameManager* game = GameManager::getInstance();
    if (game->isLampMusic) {
        game->stopSound("");
        game->playBackground("sounds/bg_heads_or_tails.mp3");
        game->isLampMusic = false;
    }
    lampNode->setVisible(false);
}

// If the animation is not found, the lamp simply stays a still picture.
void HudLayer::onAnimStart(Node* lamp) {
    if (FiniteTimeAction* animate = AnimatePacker::getInstance()->getAnimate("anim_lamp"))
        lamp->runAction(RepeatForever::create(animate));
}

// Spreads one to three colour targets evenly across the width. Places not needed lie off screen at
// (-500, -500), because init builds three pets and counters in any case. Any other number gives
// the origin for all three.
std::array<Vec2, 3> HudLayer::getPosForPets(int n) const {
    Size win = Director::getInstance()->getVisibleSize();
    float W = win.width, H = win.height;
    const Vec2 off(-500, -500);
    switch (n) {
    case 1: return {Vec2(W / 2, H - 270), off, off};
    case 2: return {Vec2(W / 3, H - 270), Vec2(2 * W / 3, H - 270), off};
    case 3: return {Vec2(W / 4, H - 270), Vec2(W / 2, H - 270), Vec2(3 * W / 4, H - 270)};
    default: return {Vec2::ZERO, Vec2::ZERO, Vec2::ZERO};
    }
}

// The home places of the two booster icons, to which a dropped icon returns. Other tags give the
// origin.
Vec2 HudLayer::getPosByTag(int tag) const {
    float W = Director::getInstance()->getVisibleSize().width;
    if (tag == kBoosterIconTagBase) return {W - 560, 100};
    if (tag == kBoosterIconTagBase + 1) return {W - 360, 80};
    return Vec2::ZERO;
}

// Finds the tip of the power bar's fill, taking the bar's position as its middle: on a width of
// 400, 75 percent lies 100 to the right and 0 percent 200 to the left. Without a bar it gives the
// origin.
Vec2 HudLayer::getProcessPos() const {
    auto* bar = dynamic_cast<ProgressTimer*>(getChildByTag(kPowerBarTag));
    if (!bar) return Vec2::ZERO;
    float width = bar->getContentSize().width * bar->getScaleX();
    return {bar->getPositionX() + (bar->getPercentage() - 50) / 100 * width, bar->getPositionY()};
}
