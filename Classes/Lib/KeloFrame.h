#pragma once
// KeloFrame: a simple dialog frame — the picture "common/dialog_back_02.png", a title, a text and
// up to three buttons along its bottom edge, one of which may count down and click by itself.
//
//     KeloFrame* frame = KeloFrame::create();
//     frame->setTile("SAVE PROGRESS?");
//     frame->setText("Your pets will wait for you.", 0.55f);
//     frame->createBt("NO", BT_TYPE_LEFT, [](KeloFrame* f) { f->removeFromParent(); });
//     frame->createBt("YES", BT_TYPE_RIGHT, onYes, 5);   // "YES (5)", clicks itself at 0
//     frame->setCenterDirectorAddBack(capturedScreen, true);   // modal, over a picture of the game
//
// A left and a right button give up their inner touch margin, so their hit areas never meet.
// `createTouch` makes the frame modal (it takes every touch while shown); with
// `createTouchTouchOutToRemove` a tap outside the frame removes it when the finger lifts.

#include <functional>
#include <string>

#include "engine/EventListener.h"
#include "engine/Node.h"

namespace engine {
class Label;
class Texture2D;
}
class KeloButtonUI;

// Where a dialog button sits along the frame's bottom edge.
enum BT_TYPE {
    BT_TYPE_CENTER = 0,  // centre x at 0.5 × width (also for any other value)
    BT_TYPE_LEFT = 1,    // 0.28 × width; no touch margin on its right
    BT_TYPE_RIGHT = 2,   // 0.72 × width; no touch margin on its left
};

class KeloFrame : public engine::Node {
public:
    using Callback = std::function<void(KeloFrame*)>;

    // Null when the frame's picture cannot be read.
    static KeloFrame* create();
    ~KeloFrame() override;
    bool init() override;
    // The picture, with the frame's size and anchor in its middle.
    bool initWith();

    // At the centre of the visible area.
    void setCenter();
    void setTile(const std::string& text);
    // `heightFraction` of the frame's height from its bottom.
    void setText(const std::string& text, float heightFraction);
    // A button at its BT_TYPE place, 18 points above the bottom edge; a click calls `callback`
    // with the frame. With `seconds` > 0 its caption counts down and it clicks itself at 0.
    KeloButtonUI* createBt(const std::string& text, int type, Callback callback, int seconds = 0);

    // Takes every touch while the frame and its ancestors are shown (a modal blocker). Once.
    void createTouch();
    // Takes touches that begin outside the frame while it is shown; when such a touch ends the
    // frame removes itself from its parent. Once.
    void createTouchTouchOutToRemove();
    // Centres the frame; `background` (may be null) is shown behind it, covering the whole
    // visible area at the frame's present scale; `modal` calls createTouch.
    void setCenterDirectorAddBack(engine::Texture2D* background, bool modal);

    engine::Label* getTitleLabel() const { return titleLabel; }
    engine::Label* getTextLabel() const { return textLabel; }

private:
    bool shownWithAncestors() const;
    engine::EventListenerTouchOneByOne* makeListener();

    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    engine::Label* titleLabel = nullptr;  // children
    engine::Label* textLabel = nullptr;
};
