// The toolkit part of the demo: the game's own dialog frame opened over a dimmed capture of the
// demo screen, with a text box, two nine-slices (one below its natural size, one above), two
// buttons and a count-down button. It uses the game's asset pack (Resources/).
#include <string>

#include "DemoScene.h"
#include "Lib/CaptureScreen.h"
#include "Lib/KeloButtonUI.h"
#include "Lib/KeloFrame.h"
#include "Lib/Scale9SpriteEx.h"
#include "Lib/ShakeAction.h"
#include "Lib/TextBoxEx.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"

namespace bq::desktop {

using namespace engine;

namespace {

const char* const kFont = "fonts/myriadprobold.ttf";
constexpr float kDialogScale = 2.0f;  // the frame's picture is a small one; shown twice its size
constexpr int kCountdownSeconds = 6;
constexpr int kDialogZ = 100;

Label* smallCaption(Node* parent, const std::string& text, float x, float y) {
    Label* label = Label::createWithTTF(text, kFont, 13);
    if (!label) return nullptr;
    label->setTextColor({110, 110, 110, 255});
    label->setPosition(x, y);
    parent->addChild(label, 1);
    return label;
}

void addNineSlices(KeloFrame* frame) {
    // The button picture is 180 x 68 points: one asked for half that (kept whole, scaled down),
    // one stretched to 260 x 60.
    struct Slice {
        Size size;
        float x;
        const char* caption;
    };
    for (Slice slice : {Slice{{90, 34}, 125, "90 x 34: scaled"}, Slice{{260, 60}, 355, "260 x 60: stretched"}}) {
        auto* sprite = Scale9SpriteEx::create("common/dialog_bt_01.png", Rect::ZERO, Rect(24, 12, 42, 10));
        if (!sprite) continue;
        sprite->setContentSize(slice.size);
        sprite->setPosition(slice.x, 160);
        frame->addChild(sprite);
        smallCaption(frame, slice.caption, slice.x, 122);
    }
}

void openDialog(Node* root, Texture2D* capture) {
    if (!root->getParent()) return;  // the demo left the screen before its first frame was read
    KeloFrame* frame = KeloFrame::create();
    if (!frame) return;
    frame->setTile("TOOLKIT DIALOG");
    frame->setText("Over a capture of the screen", 0.8f);

    if (TextBoxEx* box = TextBoxEx::create(Size(470, 58), 22)) {
        box->setPlaceHolder("Type here");
        box->setPlaceholderFontSize(22);
        box->setFontColor(Color3B{60, 60, 60});
        box->setPosition(260, 218);
        frame->addChild(box);
    }
    addNineSlices(frame);

    // The dialog sits on a layer of its own at the origin: what the shake button shakes.
    Layer* dialogLayer = Layer::create();
    root->getParent()->addChild(dialogLayer, kDialogZ);
    auto close = [dialogLayer](KeloFrame*) { dialogLayer->removeFromParent(); };
    frame->createBt("CLOSE", BT_TYPE_LEFT, close);
    frame->createBt("SHAKE", BT_TYPE_RIGHT, [dialogLayer](KeloFrame*) {
        dialogLayer->stopAllActions();
        dialogLayer->runAction(ShakeAction::actionWithDuration(0.5f, 12));
    });
    if (KeloButtonUI* later = frame->createBt("LATER", BT_TYPE_CENTER, close, kCountdownSeconds))
        later->setPositionY(78);  // above the other two, which share the bottom edge

    dialogLayer->addChild(frame);
    frame->setScale(kDialogScale);
    frame->setCenterDirectorAddBack(capture, true);
    // The capture behind the dialog, dimmed: the frame's backdrop is its lowest child.
    for (Node* child : frame->getChildren()) {
        if (child->getLocalZOrder() < 0) child->setColor(Color3B{90, 90, 100});
    }
}

} // namespace

void addToolkitDemo(Node* root) {
    FileUtils::getInstance()->setSearchPaths({"hd", "anims"});
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("regist_ui.plist");  // the text box's slot
    // The first frame is drawn, captured, and the dialog opens over it on the next frame.
    root->scheduleOnce([root](float) {
        RefPtr<Node> keep(root);
        CaptureScreen::create([keep](Texture2D* capture) { openDialog(keep.get(), capture); });
    }, 0, "toolkit-dialog");
}

} // namespace bq::desktop
