#pragma once
// The base of every dialog: a full-screen layer that dims what lies below, one background sprite
// holding the dialog's content, a scale animation to open and close, and a swallowing touch
// listener while it is up. The owner hears through EventPopup when it has opened and closed.
//
// A popup is built once by its screen, added hidden, then shown and hidden as often as needed.
//
// States: hidden → opening (Show: visible, touches swallowed, background scaling up) → open
// (owner told, todoAfterShow run) → closing (Hide: scaling down, touches still swallowed) →
// hidden (invisible, owner told, listener gone).

#include <optional>
#include <string>

#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace engine {
class Menu;
class Touch;
class Event;
class EventListenerTouchOneByOne;
class Label;
}
class EventPopup;

// Whether a touch outside the dialog closes it.
enum ePopupCloseType {
    kCloseTouchOutside = 0,          // a touch that starts outside the background closes it
    kCloseControlsOnly = 1,          // only the dialog's own controls close it
    kCloseControlsOnlyLevelEnd = 2,  // as 1; the dialogs that end or interrupt a level
};

class BasePopup : public engine::Layer {
public:
    BasePopup();
    ~BasePopup() override;

    // A popup without a named background (an empty sprite at the window's centre).
    bool init() override;
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);

    virtual EventPopup* getPopListener() const { return popListener; }
    virtual void setPopListener(EventPopup* listener) { popListener = listener; }
    virtual ePopupCloseType getPopCloseType() const { return popCloseType; }
    virtual void setPopCloseType(ePopupCloseType type) { popCloseType = type; }
    // A popup whose background is the sprite frame `frameName`.
    virtual bool init(const char* frameName);
    virtual void Show();
    virtual void Hide();
    // Runs once the open animation has ended, after the owner was told.
    virtual void todoAfterShow() {}

    bool isShow() const { return showing; }
    // Between Hide and the end of the close animation: the dialog's buttons no longer act.
    bool isClosing() const { return closing; }
    // Replaces any listener left from an earlier Show with a new swallowing one.
    void registerTouchListener();
    void removeTouchListener();

    engine::Sprite* getBackground() const { return background; }
    engine::LayerColor* getBackdrop() const { return backdrop; }
    const engine::Size& getBackgroundSize() const { return backgroundSize; }
    bool hasTouchListener() const { return touchListener != nullptr; }

protected:
    // The end of every close animation: hidden with its backdrop, the owner told, touches let go.
    void finishHiding();
    // Every button of a dialog reports to Google Analytics and Flurry alike.
    static void trackButton(const char* category, const char* action, const char* label);
    // A button of a normal and a pressed sprite frame; null when the normal frame is missing.
    static engine::MenuItemSprite* makeButton(const char* normal, const char* pressed,
                                              engine::MenuItem::Callback callback = nullptr);
    // A caption in `font` on a button, centred at `at` in the button's space: drawn at `scale`,
    // or smaller where it would run wider than `maxWidth` points, so it stays on the button's face.
    static engine::Label* addCaption(engine::Node* button, const char* font, const char* text, engine::Vec2 at,
                                     float maxWidth, float scale = 1);
    // A menu whose items are placed in the background's space, added to the background at `z`.
    engine::Menu* addMenu(int z);
    // The dialog's close button at the background's top right corner, added to `menu` as `name`;
    // null when its sprite frame is missing.
    engine::MenuItemSprite* addCloseButton(engine::Menu* menu, engine::MenuItem::Callback callback,
                                           const char* name = "itemclose", int z = 1);

    bool showing = false;
    bool closing = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    engine::LayerColor* backdrop = nullptr;
    engine::Sprite* background = nullptr;
    engine::Size backgroundSize;
    std::optional<std::string> backgroundFrameName;
    EventPopup* popListener = nullptr;
    ePopupCloseType popCloseType = kCloseTouchOutside;
};
