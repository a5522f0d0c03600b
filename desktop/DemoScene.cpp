// The demo scene loads the engine fixtures in tests/fixtures/demo (resource-check: other resource set).
#include "DemoScene.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "engine/RenderTexture.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace bq::desktop {

using namespace engine;

namespace {

// The demo's pictures live in the source tree, beside the asset pack's Resources/.
std::string demoResources() {
    namespace fs = std::filesystem;
#ifdef BQ_SOURCE_RESOURCES
    // Built in only when the build defines BQ_SOURCE_RESOURCES; otherwise the pictures count as
    // not found.
    fs::path dir = fs::path(BQ_SOURCE_RESOURCES) / ".." / "tests" / "fixtures" / "demo";
    std::error_code ec;
    // The error_code overloads report a file system error without throwing. The slash at the end
    // is needed because callers append file names directly.
    if (fs::is_directory(dir, ec)) return fs::weakly_canonical(dir, ec).string() + "/";
#endif
    // An empty string makes createDemoScene show a message in place of the panels.
    return "";
}

// Carries the picture folder and the label and panel helpers that the sections below share. The
// helpers add nothing for a label or frame that could not be made.
struct Demo {
    std::string dir;
    std::string font() const { return dir + "DejaVuSans-Bold.ttf"; }
    std::string pixelFont() const { return dir + "pixelfont.fnt"; }

    // Falls back to a system font when the TTF gives no label, as may happen for the message about
    // missing pictures, where `dir` is empty. The result can still be null, so callers test it.
    Label* text(const std::string& s, float size, const Color3B& color = Color3B::WHITE) const {
        Label* label = Label::createWithTTF(s, font(), size);
        if (!label) label = Label::createWithSystemFont(s, "", size);
        if (label) label->setTextColor(Color4B(color, 255));
        return label;
    }
    // A caption under a demo item.
    void caption(Node* parent, const std::string& s, float x, float y) const {
        if (Label* label = text(s, 28, {200, 210, 230})) {
            label->setPosition(x, y);
            parent->addChild(label, 5);
        }
    }
    // A framed panel with a title, for grouping.
    Node* panel(Node* parent, const std::string& title, const Rect& area) const {
        auto* box = Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(32, 32, 32, 32));
        if (box) {
            box->setPreferredSize(area.size);
            // Anchored at its lower left corner, so `area.origin` can be used as the position
            // unchanged.
            box->setAnchorPoint({0, 0});
            box->setPosition(area.origin);
            box->setColor({70, 90, 120});
            box->setOpacity(140);
            // Order -1 keeps the frame behind the section's items, which share this parent and
            // mostly use the default order; titles and captions go in front with 5.
            parent->addChild(box, -1);
        }
        if (Label* label = text(title, 30, {255, 225, 140})) {
            // Anchored at its upper left, so the title hangs down from a point 28 in and 22 below
            // the frame's top edge, however tall the text is.
            label->setAnchorPoint({0, 1});
            label->setPosition(area.origin.x + 28, area.getMaxY() - 22);
            parent->addChild(label, 5);
        }
        // Null when the frame could not be made, though the title is added all the same.
        return box;
    }
};

// Both lines are placed down from the window's top, at 90 and 185, within the 240 that
// createDemoScene leaves free above the first panel.
void addTitle(const Demo& demo, Node* root, const Size& win) {
    if (Label* title = demo.text("Bramblequox engine demo", 78, {255, 214, 90})) {
        title->enableOutline({60, 25, 10, 255}, 5);
        title->setAdditionalKerning(-2);
        title->setPosition(win.width / 2, win.height - 90);
        root->addChild(title);
    }
    if (Label* bitmap = Label::createWithBMFont(demo.pixelFont(), "Bitmap font: PIXEL LABEL 0123456789 AV!", TextHAlignment::CENTER)) {
        bitmap->setScale(1.5f);
        bitmap->setColor({150, 255, 170});
        bitmap->setPosition(win.width / 2, win.height - 185);
        root->addChild(bitmap);
    }
}

// `top` is the panel's upper edge, as in the other sections. With a top of 1000 the panel spans
// 640 to 1000, the row of items sits at 800 and the captions at 670. An item whose picture is
// missing is left out without disturbing the rest.
void addSprites(const Demo& demo, Node* root, float top) {
    demo.panel(root, "Sprites: rotation, non-uniform scale, tint, additive blend, flip", Rect(40, top - 360, 1456, 360));
    float y = top - 200;
    if (auto* spinning = Sprite::create(demo.dir + "ball.png")) {
        spinning->setPosition(190, y);
        spinning->runAction(RepeatForever::create(RotateBy::create(4, 360)));
        if (auto* marker = Sprite::createWithSpriteFrameName("star.png")) {  // shows the rotation
            marker->setScale(0.5f);
            // In the ball's own coordinates: as a child, the star is carried round by the ball's
            // rotation.
            marker->setPosition(64, 110);
            spinning->addChild(marker);
        }
        root->addChild(spinning);
        demo.caption(root, "rotating", 190, y - 130);
    }
    if (auto* parent = Node::create()) {
        parent->setPosition(460, y);
        // The star's own 1.6 multiplies with this, giving 2.56 across and 1.28 up. Its rotation
        // happens inside the stretched space, so its shape distorts as it turns; scaling the star
        // itself unevenly would merely turn a squashed picture.
        parent->setScale(1.6f, 0.8f);
        root->addChild(parent);
        if (auto* squashed = Sprite::createWithSpriteFrameName("star.png")) {
            squashed->setScale(1.6f);
            squashed->runAction(RepeatForever::create(RotateBy::create(6, -360)));
            parent->addChild(squashed);
        }
        demo.caption(root, "in a (1.6, 0.8) parent", 470, y - 130);
    }
    if (auto* tinted = Sprite::create(demo.dir + "ball.png")) {
        tinted->setPosition(760, y);
        // Three tints of a second each. The last returns to plain white, so the next round starts
        // without a jump in colour.
        tinted->runAction(RepeatForever::create(Sequence::create(
            {TintTo::create(1, 255, 90, 90), TintTo::create(1, 120, 255, 120), TintTo::create(1, 255, 255, 255)})));
        root->addChild(tinted);
        demo.caption(root, "tinted", 760, y - 130);
    }
    if (auto* base = Sprite::create(demo.dir + "ball.png")) {
        base->setPosition(1010, y);
        root->addChild(base);
        if (auto* glow = Sprite::create(demo.dir + "glow.png")) {
            glow->setAdditive(true);
            glow->setScale(1.3f);
            // The glow is a sibling of the ball, not its child, so it has to repeat the ball's
            // position.
            glow->setPosition(1010, y);
            // Fades down to 60 and back to 255, a pulse of 1.6 seconds that ends where the next
            // begins.
            glow->runAction(RepeatForever::create(Sequence::create({FadeTo::create(0.8f, 60), FadeTo::create(0.8f, 255)})));
            root->addChild(glow);
        }
        demo.caption(root, "additive glow", 1010, y - 130);
    }
    // The first copy is plain and sits 40 above the row's middle; the second is flipped both ways,
    // faded to 160 and 40 below it.
    for (int i = 0; i < 2; ++i) {
        if (auto* star = Sprite::createWithSpriteFrameName("button_selected.png")) {
            star->setScale(0.8f);
            star->setFlippedX(i == 1);
            star->setFlippedY(i == 1);
            star->setPosition(1290, y + 40 - 80 * float(i));
            star->setOpacity(i == 1 ? 160 : 255);
            root->addChild(star);
        }
    }
    demo.caption(root, "flipped, faded", 1290, y - 130);
}

void addMenu(const Demo& demo, Node* root, float top) {
    demo.panel(root, "Menu: sprite items, label item, toggle, disabled item", Rect(40, top - 280, 1456, 280));
    // Made first because the callbacks need it, but added to the scene last. They hold a plain
    // pointer, so the label has to stay in the tree for as long as the menu can be tapped.
    Label* status = demo.text("Tap a button", 32, {255, 255, 255});
    auto report = [status](const std::string& what) {
        if (status) status->setString(what);
    };
    // Captures by reference, so it must not outlive this function. The callbacks passed to it do,
    // which is why they copy `report` instead. Null when the button's pictures give no item.
    auto makeButton = [&](const std::string& caption, MenuItem::Callback callback) -> MenuItemImage* {
        auto* item = MenuItemImage::create("button_normal.png", "button_selected.png", "button_disabled.png", std::move(callback));
        if (!item) return nullptr;
        item->setScale(1.4f);
        if (Label* label = demo.text(caption, 34)) {
            label->enableOutline({20, 40, 20, 255}, 2);
            label->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2 + 2);
            // Undoes the item's scale of 1.4, which children inherit, so the caption appears at
            // its real size of 34.
            label->setScale(1 / 1.4f);
            item->addChild(label, 1);
        }
        return item;
    };
    auto* menu = Menu::create();
    // At the origin, item positions below read as coordinates of `root`.
    menu->setPosition(0, 0);
    root->addChild(menu);
    float y = top - 160;
    if (auto* play = makeButton("Play", [report](Ref*) { report("Play pressed"); })) {
        play->setPosition(260, y);
        menu->addChild(play);
    }
    if (auto* off = makeButton("Disabled", [report](Ref*) { report("cannot happen"); })) {
        off->setPosition(640, y);
        // Its callback is there to show up in the status line should a disabled item ever react.
        off->setEnabled(false);
        menu->addChild(off);
    }
    auto* on = MenuItemImage::create("toggle_on.png", "toggle_on.png");
    auto* offState = MenuItemImage::create("toggle_off.png", "toggle_off.png");
    if (on && offState) {
        // Both pairs deduce to the same type, with the captions as plain character pointers, which
        // the braced list needs.
        for (auto [item, caption] : {std::pair{static_cast<MenuItem*>(on), "ON"}, std::pair{static_cast<MenuItem*>(offState), "OFF"}}) {
            if (Label* label = Label::createWithBMFont(demo.pixelFont(), caption)) {
                label->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
                item->addChild(label, 1);
            }
        }
        auto* toggle = MenuItemToggle::createWithCallback([report](Ref* sender) {
            auto* t = static_cast<MenuItemToggle*>(sender);
            // Index 0 is `on` because it comes first in the list below; swapping the two there
            // would swap the messages.
            report(t->getSelectedIndex() == 0 ? "Music on" : "Music off");
        }, {on, offState});
        toggle->setScale(1.6f);
        toggle->setPosition(960, y);
        menu->addChild(toggle);
    }
    if (Label* label = demo.text("Label item", 44, {255, 200, 120})) {
        auto* labelItem = MenuItemLabel::create(label, [report](Ref*) { report("Label item pressed"); });
        labelItem->setPosition(1260, y);
        menu->addChild(labelItem);
    }
    if (status) {
        // 768 is the middle of the panel, 40 + 1456 / 2, and the line sits 32 above its lower
        // edge.
        status->setPosition(768, top - 248);
        root->addChild(status);
    }
}

void addProgress(const Demo& demo, Node* root, float top) {
    demo.panel(root, "Progress: bar from the left, bar from the middle, radial", Rect(40, top - 230, 1456, 230));
    float y = top - 120;
    // `midpoint` is the point a bar grows from: its left end for the first, its centre for the
    // second. It also sets the bar's phase below.
    struct Bar { Vec2 midpoint; float x; };
    for (Bar layout : {Bar{{0, 0}, 330}, Bar{{0.5f, 0.5f}, 820}}) {
        auto* back = Sprite::createWithSpriteFrameName("bar_back.png");
        auto* fill = Sprite::createWithSpriteFrameName("bar_fill.png");
        if (!back || !fill) continue;
        back->setPosition(layout.x, y);
        root->addChild(back);
        // The sprite is handed to the timer and not added to `root` itself.
        auto* bar = ProgressTimer::create(fill);
        bar->setType(ProgressTimer::Type::BAR);
        bar->setMidpoint(layout.midpoint);
        // Lets the fill change across its width and keep its full height.
        bar->setBarChangeRate({1, 0});
        bar->setPosition(layout.x, y);
        root->addChild(bar);
        Label* percent = Label::createWithBMFont(demo.pixelFont(), "0%");
        if (percent) {
            percent->setScale(1.4f);
            percent->setPosition(layout.x, y - 55);
            root->addChild(percent);
        }
        // Sets the two bars half a cycle apart. After 4.5 seconds the left one is at 1.5 cycles,
        // so 50%, and the middle one at 2.0, so just starting again.
        float phase = layout.midpoint.x;
        bar->schedule([bar, percent, phase](float) {
            // Worked out from the total time and not by adding up steps, so uneven frames cause no
            // drift.
            double t = Director::getInstance()->getElapsedTime() / 3.0 + phase;
            float value = float(std::fmod(t, 1.0) * 100);
            bar->setPercentage(value);
            // The cast drops the fraction, so 66.7 reads as 66%.
            if (percent) percent->setString(std::to_string(int(value)) + "%");
        }, "fill");
    }
    if (auto* star = Sprite::createWithSpriteFrameName("star.png")) {
        auto* radial = ProgressTimer::create(star);
        radial->setType(ProgressTimer::Type::RADIAL);
        radial->setScale(2.0f);
        radial->setPosition(1280, y - 15);
        root->addChild(radial);
        radial->schedule([radial](float) {
            // A sweep takes two seconds and starts 0.3 of the way in: after one second it is at
            // 0.5 + 0.3, or 80%.
            radial->setPercentage(float(std::fmod(Director::getInstance()->getElapsedTime() / 2.0 + 0.3, 1.0) * 100));
        }, "sweep");
    }
}

// Fills the left half of the row, from 40 to 756, so 398 is its centre line; addRenderTexture
// takes the right half with the same `top`.
void addPanelAndField(const Demo& demo, Node* root, float top) {
    demo.panel(root, "Nine-slice and edit box", Rect(40, top - 560, 716, 560));
    if (auto* slice = Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(32, 32, 32, 32))) {
        slice->setPreferredSize(Size(600, 230));
        slice->setPosition(398, top - 210);
        root->addChild(slice);
        if (Label* inside = Label::createWithTTF("Corners keep their size while the box stretches to fit.", demo.font(), 34,
                                                 Size(520, 200), TextHAlignment::CENTER, TextVAlignment::CENTER)) {
            inside->setTextColor({90, 60, 30, 255});
            // Half of the slice's 600 by 230, since the label is its child and uses its
            // coordinates.
            inside->setPosition(300, 115);
            slice->addChild(inside);
        }
    }
    auto* background = Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(32, 32, 32, 32));
    if (auto* field = EditBox::create(Size(600, 100), background)) {
        field->setFont(demo.font(), 40);
        field->setPlaceholderFont(demo.font(), 40);
        field->setFontColor(Color3B{60, 40, 20});
        field->setPlaceholderFontColor(Color3B{160, 150, 140});
        field->setPlaceHolder("Type your name");
        field->setMaxLength(16);
        field->setPosition(398, top - 400);
        root->addChild(field);
        // Made only if the first field was. At 100 high and 100 lower, it sits directly beneath
        // it.
        if (auto* secret = EditBox::create(Size(600, 100), Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(32, 32, 32, 32)))) {
            secret->setFont(demo.font(), 40);
            secret->setFontColor(Color3B{60, 40, 20});
            secret->setInputFlag(EditBox::InputFlag::PASSWORD);
            secret->setText("hunter2");
            secret->setPosition(398, top - 500);
            root->addChild(secret);
        }
    }
}

void addRenderTexture(const Demo& demo, Node* root, float top) {
    demo.panel(root, "Render texture", Rect(780, top - 560, 716, 560));
    auto* rt = RenderTexture::create(420, 300);
    if (!rt) return;
    // What goes into the texture: a few stars and a caption, drawn once.
    auto* picture = Node::create();
    // The same 420 by 300 as the texture and anchored at its corner, so the backdrop covers it
    // completely.
    if (auto* backdrop = Scale9Sprite::createWithSpriteFrameName("button_normal.png", Rect(30, 30, 180, 28))) {
        backdrop->setPreferredSize(Size(420, 300));
        backdrop->setAnchorPoint({0, 0});
        picture->addChild(backdrop);
    }
    for (int i = 0; i < 5; ++i) {
        if (auto* star = Sprite::createWithSpriteFrameName("star.png")) {
            // The stars run from 60 to 360 along a sine: the second stands at 135, about 225 high,
            // and is turned by 15 degrees.
            star->setPosition(60 + 75 * float(i), 200 + 30 * std::sin(float(i)));
            star->setRotation(15 * float(i));
            picture->addChild(star);
        }
    }
    if (Label* label = demo.text("drawn offscreen", 40)) {
        label->enableOutline({0, 40, 0, 255}, 3);
        label->setPosition(210, 80);
        picture->addChild(label);
    }
    // `picture` has no parent to hold it, so this reference keeps it alive until the scheduled
    // draw.
    picture->retain();
    rt->setPosition(1138, top - 300);
    rt->setRotation(-8);
    root->addChild(rt);
    // Draw into it on the first frame, once the backend exists.
    rt->scheduleOnce([rt, picture](float) {
        rt->render(picture, {0, 0, 0, 0});
        // Gives back the reference taken above. The callback is scheduled once, so the two
        // balance.
        picture->release();
    }, 0, "draw");
}

} // namespace

// Stacks the sections from the top down, with `top` as the upper edge of the next one. In a window
// 2048 high the panels start at 1808, 1428, 1128 and 878, which leaves 298 for the effects.
Scene* createDemoScene() {
    Demo demo{demoResources()};
    // Has to come before the sections, which look up their frames by name.
    if (!demo.dir.empty()) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(demo.dir + "sheet.plist");
    auto* scene = Scene::create();
    Size win = Director::getInstance()->getWinSize();
    scene->addChild(LayerColor::create({28, 36, 54, 255}), -10);
    auto* root = Node::create();
    scene->addChild(root);
    if (demo.dir.empty()) {
        if (Label* missing = demo.text("The demo pictures (tests/fixtures/demo) are not here.", 40)) {
            missing->setPosition(win.width / 2, win.height / 2);
            root->addChild(missing);
        }
        return scene;
    }
    addTitle(demo, root, win);
    float top = win.height - 240;
    addSprites(demo, root, top);
    // The panel's height plus a gap of 20. The height is written again inside the section's
    // function, so a change there must be made here too, as with the steps below.
    top -= 360 + 20;
    addMenu(demo, root, top);
    top -= 280 + 20;
    addProgress(demo, root, top);
    top -= 230 + 20;
    addPanelAndField(demo, root, top);
    addRenderTexture(demo, root, top);
    top -= 560 + 20;

    // The effects corner: below the panels, for particles, animations and armatures.
    float effectsTop = top;
    // `top` is the window's height less 1750 by now, so the corner appears in windows higher than
    // 1810.
    if (effectsTop > 60) {
        demo.panel(root, "Effects", Rect(40, 20, 1456, effectsTop - 20));
        auto* area = Node::create();
        // Matches the panel's lower left corner, so the effects can be placed from (0, 0).
        area->setPosition(40, 20);
        root->addChild(area);
        addEffectsDemo({area, 1456, effectsTop - 20, demo.dir});
    }
    addToolkitDemo(root);
    return scene;
}

void runDemoScene() {
    Director* director = Director::getInstance();
    // The same colour as the scene's background layer, so a part of the window the layer leaves
    // uncovered does not stand out.
    director->setClearColor({28, 36, 54, 255});
    director->runWithScene(createDemoScene());
}

} // namespace bq::desktop
