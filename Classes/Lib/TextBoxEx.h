#pragma once
// TextBoxEx: the engine's edit box made safe inside popups.
//
// Use it like an edit box:
//     TextBoxEx* box = TextBoxEx::create(slotSize, fontSize);   // "SLOT.PNG" background
//     box->setPlaceHolder("Require");
//     box->setDelegate(myDelegate);                              // hears every edit event
//     dialogBackground->addChild(box);
//
// The text field (its drawn text, caret and the host's keyboard) goes away as soon as any
// ancestor is hidden — the popup closing, a tab group switched off — and editing ends with it;
// it comes back the next time its parent is drawn. Hiding the box itself with `setVisible(false)`
// keeps it hidden: only a field that hid itself comes back on its own.
//
// The box is its own edit-box delegate and passes each event on to the delegate given to
// `setDelegate` (not owned; null for none) with the same arguments.

#include <string>

#include "engine/EditBox.h"

class TextBoxEx : public engine::EditBox, public engine::EditBoxDelegate {
public:
    // A box whose field is 0.9 × `size` points; null when the edit box cannot be made.
    static TextBoxEx* create(const engine::Size& size);
    // The same with the text's font size in points.
    static TextBoxEx* create(const engine::Size& size, float fontSize);

    bool initWith(const engine::Size& size);
    bool initWith(const engine::Size& size, float fontSize);

    void setDelegate(engine::EditBoxDelegate* delegate) override { userDelegate = delegate; }
    engine::EditBoxDelegate* getUserDelegate() const { return userDelegate; }

    void editBoxEditingDidBegin(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;

    // Shows or hides the text field (the box itself) when `enabled` differs from the last call.
    void enableKeyboard(bool enabled);
    bool isKeyboardEnabled() const { return keyboardEnabled; }
    // Starts the per-frame watch of the ancestors, unless it is running.
    void runCheckVisible();
    bool isWatchingAncestors() const { return isCheckingVisible; }
    // One step of the watch: at the first hidden ancestor the field hides and the watch stops.
    void checkVisible(float dt);

    void setContentSize(const engine::Size& size) override;
    // Reached only while every ancestor is visible: the field comes back, then draws.
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform) override;

private:
    void centreBackground();

    engine::EditBoxDelegate* userDelegate = nullptr;
    bool isCheckingVisible = false;
    bool keyboardEnabled = true;
    bool shownBeforeHiding = true;
};
