// Menus turn touches into item activations by the rules the game's buttons rely on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Builds an opaque white sprite: four bytes a pixel, all 255. The fixture test expects a 100 × 50
// box to have a content size of 100 × 50, so one pixel counts as one point here.
Sprite* box(int w, int h) {
    return Sprite::createWithTexture(Texture2D::createWithPixels(std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 255), w, h));
}

} // namespace

// A menu at the window's centre holding one 100 × 50 sprite item at (200, 100) in its space,
// over a layer that records the touches that reach it.
class MenuTest : public bq::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        background = Layer::create();
        auto* listener = EventListenerTouchOneByOne::create();
        // Returning true claims the touch, so the counter rises once for each touch the menu lets
        // through and stays put for one it swallows.
        listener->onTouchBegan = [this](Touch*, Event*) { ++backgroundTouches; return true; };
        // Scene graph priority asks nodes drawn on top first. The background joins the scene
        // before the holder, so it hears a touch only after the menu has declined it.
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, background);
        scene->addChild(background);

        // A plain node between scene and menu lets a test hide or remove an ancestor without
        // touching the menu's own flags.
        holder = Node::create();
        scene->addChild(holder);
        normal = box(100, 50);
        pressed = box(100, 50);
        disabled = box(100, 50);
        // Storing the sender lets a test check both how often the item fired and which object was
        // passed.
        item = MenuItemSprite::create(normal, pressed, disabled, [this](Ref* sender) {
            activations.push_back(sender);
        });
        item->setPosition(200, 100);
        menu = Menu::create({item});
        holder->addChild(menu);
        step();
    }

    // The item's centre in window points: the menu's origin is the window's centre (768, 1024).
    static constexpr float kItemX = 768 + 200, kItemY = 1024 + 100;

    // These plain pointers hold no reference. The nodes live through the scene tree, so a test
    // that takes the holder out should not use the menu or item afterwards.
    Layer* background = nullptr;
    Node* holder = nullptr;
    Sprite *normal = nullptr, *pressed = nullptr, *disabled = nullptr;
    MenuItemSprite* item = nullptr;
    Menu* menu = nullptr;
    int backgroundTouches = 0;
    std::vector<Ref*> activations;
};

TEST_F(MenuTest, MenuSitsAtTheWindowCentreUnlessPlaced) {  // [Engine][UI][Menu]
    EXPECT_EQ(menu->getPosition(), Vec2(768, 1024));
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(item->getContentSize(), Size(100, 50));
    // The item covers x 918 to 1018 and y 1099 to 1149 in the window. This tap lands at (1013,
    // 1104), five points inside two of its edges.
    tap(kItemX + 45, kItemY - 20);  // inside the item's box, near its corner
    EXPECT_EQ(activations.size(), 1u);

    // With the menu at the origin, menu space and window space coincide, so the item is now hit at
    // (200, 100) and its old place is empty.
    menu->setPosition(0, 0);
    activations.clear();
    tap(kItemX, kItemY);
    EXPECT_TRUE(activations.empty()) << "the item moved with the menu";
    tap(200, 100);
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(activations[0], item);
}

TEST_F(MenuTest, ClaimsOnlyOnAnEnabledVisibleItemOfAVisibleEnabledMenu) {  // [Engine][UI][Menu]
    struct Case {
        const char* what;
        bool menuVisible, menuEnabled, itemVisible, itemEnabled, ancestorVisible;
        bool onItem, claimed;
    };
    // Each row after the first flips a single input, so a failure names the one condition that was
    // ignored.
    const Case cases[] = {
        {"all visible and enabled", true, true, true, true, true, true, true},
        {"touch beside the item", true, true, true, true, true, false, false},
        {"menu hidden", false, true, true, true, true, true, false},
        {"menu disabled", true, false, true, true, true, true, false},
        {"item hidden", true, true, false, true, true, true, false},
        {"item disabled", true, true, true, false, true, true, false},
        {"an ancestor hidden", true, true, true, true, false, true, false},
    };
    for (const auto& c : cases) {
        // The rows share one menu, so all five flags are set every time; otherwise a hidden menu
        // from one row would spoil the next.
        menu->setVisible(c.menuVisible);
        menu->setEnabled(c.menuEnabled);
        item->setVisible(c.itemVisible);
        item->setEnabled(c.itemEnabled);
        holder->setVisible(c.ancestorVisible);
        backgroundTouches = 0;
        activations.clear();
        // Sixty points right of the centre is x 1028, ten past the item's right edge at 1018.
        float x = c.onItem ? kItemX : kItemX + 60;
        tap(x, kItemY);
        EXPECT_EQ(backgroundTouches, c.claimed ? 0 : 1) << c.what << ": a claimed touch is swallowed";
        EXPECT_EQ(activations.size(), c.claimed ? 1u : 0u) << c.what;
    }
}

TEST_F(MenuTest, HighlightFollowsTheFingerAndReleaseOnTheItemActivates) {  // [Engine][UI][Menu]
    touchDown(kItemX, kItemY);
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());

    // The menu keeps following a touch it has claimed, so leaving the item only drops the
    // highlight, and coming back restores it.
    touchMove(kItemX + 200, kItemY);  // off the item
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());

    touchMove(kItemX + 10, kItemY + 10);  // back on
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(activations.empty()) << "nothing activates before the finger lifts";

    touchUp(kItemX + 10, kItemY + 10);
    EXPECT_EQ(activations.size(), 1u);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(normal->isVisible());
}

TEST_F(MenuTest, ReleaseAwayFromTheItemActivatesNothing) {  // [Engine][UI][Menu]
    touchDown(kItemX, kItemY);
    touchMove(kItemX + 200, kItemY);
    touchUp(kItemX + 200, kItemY);
    EXPECT_TRUE(activations.empty());
    EXPECT_FALSE(item->isSelected());
    // Who owns a touch is settled when it goes down. Sliding off the item doesn't pass it on to
    // the background.
    EXPECT_EQ(backgroundTouches, 0) << "the touch stayed with the menu that claimed it";
    // The menu is ready for the next touch.
    tap(kItemX, kItemY);
    EXPECT_EQ(activations.size(), 1u);
}

TEST_F(MenuTest, DisabledItemShowsItsDisabledImageAndComesBack) {  // [Engine][UI][Menu]
    item->setEnabled(false);
    // The image changes inside setEnabled itself: no frame is run between the call and this check.
    EXPECT_TRUE(disabled->isVisible());
    EXPECT_FALSE(normal->isVisible());
    tap(kItemX, kItemY);
    EXPECT_TRUE(activations.empty());
    item->setEnabled(true);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(disabled->isVisible());
    tap(kItemX, kItemY);
    EXPECT_EQ(activations.size(), 1u);
}

TEST_F(MenuTest, TheTopmostOfOverlappingItemsTakesTheTouch) {  // [Engine][UI][Menu]
    std::vector<std::string> order;
    auto* over = MenuItemSprite::create(box(100, 50), box(100, 50), [&](Ref*) { order.push_back("over"); });
    over->setPosition(250, 100);  // overlaps the right half of the first item
    menu->addChild(over);
    item->setCallback([&](Ref*) { order.push_back("item"); });
    // In menu space the first item spans x 150 to 250 and the second 200 to 300. This tap at 220
    // is inside both, and the one added later wins; the next, at 180, is inside the first alone.
    tap(kItemX + 20, kItemY);
    tap(kItemX - 20, kItemY);
    EXPECT_EQ(order, (std::vector<std::string>{"over", "item"}));
}

TEST_F(MenuTest, ToggleSwitchesStateBeforeItsCallback) {  // [Engine][UI][Menu]
    auto* on = MenuItemSprite::create(box(80, 40), box(80, 40));
    auto* off = MenuItemSprite::create(box(80, 40), box(80, 40));
    std::vector<unsigned> seen;
    // Declared before creation because the callback captures the variable by reference. It is
    // still null while the toggle is being built and is read only once a tap fires.
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::createWithCallback([&](Ref* sender) {
        EXPECT_EQ(sender, toggle);
        seen.push_back(toggle->getSelectedIndex());
    }, {on, off});
    toggle->setPosition(-300, 0);
    menu->addChild(toggle);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getContentSize(), Size(80, 40));

    // The toggle stands at (-300, 0) from the menu's origin, which is (468, 1024) in the window.
    touchDown(768 - 300, 1024);
    EXPECT_TRUE(on->isSelected()) << "the shown state is highlighted while pressed";
    touchUp(768 - 300, 1024);
    EXPECT_FALSE(on->isSelected());
    EXPECT_EQ(toggle->getSelectedItem(), off);
    tap(768 - 300, 1024);
    // The index starts at 0. The first tap moves it to 1 and the second wraps it to 0, and the
    // callback already sees the new value each time.
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 0}));

    toggle->setSelectedIndex(1);  // from code: no call-back
    EXPECT_EQ(seen.size(), 2u);
    // Only the shown state is a child of the toggle; the other one is detached from it.
    EXPECT_EQ(off->getParent(), toggle);
    EXPECT_EQ(on->getParent(), nullptr);
    toggle->setEnabled(false);
    tap(768 - 300, 1024);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {  // [Engine][UI][Menu]
    // The menu is taken out of the scene while it is still handling the touch that fired this
    // callback, so it must survive until that handling ends.
    item->setCallback([this](Ref*) { holder->removeFromParent(); });
    tap(kItemX, kItemY);
    step();
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    tap(kItemX, kItemY);
    // The first tap was claimed by the menu, so this single count comes from the second, which
    // finds nothing above the background.
    EXPECT_EQ(backgroundTouches, 1);
}

TEST_F(MenuTest, LabelItemGrowsWhilePressedAndGreysWhenDisabled) {  // [Engine][UI][Menu]
    auto* text = box(60, 30);  // any node serves as the label
    text->setColor({10, 200, 30});
    auto* labelItem = MenuItemLabel::create(text, [this](Ref* sender) { activations.push_back(sender); });
    labelItem->setPosition(0, -300);
    menu->addChild(labelItem);
    touchDown(768, 1024 - 300);
    EXPECT_FLOAT_EQ(labelItem->getScale(), 1.2f);
    touchUp(768, 1024 - 300);
    EXPECT_FLOAT_EQ(labelItem->getScale(), 1.0f);
    EXPECT_EQ(activations.size(), 1u);
    labelItem->setEnabled(false);
    // Disabling replaces the label's colour with grey. Enabling brings back the colour it had
    // before, not a default white.
    EXPECT_EQ(text->getColor(), (Color3B{126, 126, 126}));
    labelItem->setEnabled(true);
    EXPECT_EQ(text->getColor(), (Color3B{10, 200, 30}));
}
