#pragma once
// A single-line text-entry field: a nine-slice background, the text (or a placeholder when
// empty) and, while editing, a blinking caret at the end of the text.
//
// A tap on the field focuses it (editing begins: the delegate hears `editBoxEditingDidBegin`); a
// touch that begins elsewhere, hiding the field, or leaving the scene ends editing. Typing comes
// in through `insertText`, `deleteBackward` and `sendReturn`: the desktop host calls them for
// SDL text-input and key events of the focused field, and headless tests call them directly, so
// both see the same events. Each change of the text reaches `editBoxTextChanged`; the return key
// ends editing and then reports `editBoxReturn`. `setText` from code changes the text silently.
// Password mode shows one '*' per character. Anchor (0.5, 0.5).

#include <functional>
#include <string>

#include "engine/Node.h"

namespace engine {

class EditBox;
class Label;
class Scale9Sprite;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string& /*text*/) {}
    virtual void editBoxReturn(EditBox*) {}
};

class EditBox : public Node {
public:
    enum class InputFlag { NONE, PASSWORD, SENSITIVE, INITIAL_CAPS_WORD, INITIAL_CAPS_SENTENCE, INITIAL_CAPS_ALL_CHARACTERS };
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO, NEXT };

    ~EditBox() override;
    // A field of `size` points over `background` (stretched to the size; may be null).
    static EditBox* create(const Size& size, Scale9Sprite* background);
    // The background from a sprite-frame name, or an image file.
    static EditBox* create(const Size& size, const std::string& background);
    bool initWithSize(const Size& size, Scale9Sprite* background);

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    // What the field shows for the text (masked in password mode).
    std::string getDisplayedText() const;
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }

    // A TrueType font file for the text (empty: the system's sans serif), size in points.
    void setFont(const std::string& fontFile, float size);
    void setFontName(const std::string& fontFile) { setFont(fontFile, fontSize_); }
    void setFontSize(float size) { setFont(fontFile_, size); }
    void setFontColor(const Color3B& color) { setFontColor(Color4B(color, 255)); }
    void setFontColor(const Color4B& color);
    void setPlaceholderFont(const std::string& fontFile, float size);
    void setPlaceholderFontName(const std::string& fontFile) { setPlaceholderFont(fontFile, placeholderFontSize_); }
    void setPlaceholderFontSize(float size) { setPlaceholderFont(placeholderFontFile_, size); }
    void setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color, 255)); }
    void setPlaceholderFontColor(const Color4B& color);

    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return inputFlag_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    // Most characters the text may hold; 0 or less for no limit.
    void setMaxLength(int characters) { maxLength_ = characters; }
    int getMaxLength() const { return maxLength_; }

    // Not owned; null for none.
    virtual void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // Focus: begins editing (ending it on any other field first).
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return focused_ == this; }
    // The field being edited, if any.
    static EditBox* getFocused() { return focused_; }
    // The host's keyboard: called with true when editing begins and false when it ends (the
    // desktop host starts and stops SDL text input).
    static void setKeyboardHook(std::function<void(bool)> hook);

    // Typing into the field while it is being edited; ignored otherwise.
    void insertText(const std::string& utf8);
    void deleteBackward();
    void sendReturn();

    Scale9Sprite* getBackground() const { return background_; }
    Label* getTextLabel() const { return label_; }
    Label* getPlaceholderLabel() const { return placeholderLabel_; }
    bool isCaretShown() const { return caretShown_; }

    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchEnded(Touch* touch);
    bool isOnField(const Vec2& worldPoint) const;
    bool ancestorsVisible() const;
    void refreshLabels();
    std::string filtered(const std::string& utf8) const;

    static EditBox* focused_;

    std::string text_, placeholder_;
    std::string fontFile_, placeholderFontFile_;
    float fontSize_ = 24, placeholderFontSize_ = 24;
    Color4B fontColor_{255, 255, 255, 255}, placeholderColor_{170, 170, 170, 255};
    InputFlag inputFlag_ = InputFlag::NONE;
    InputMode inputMode_ = InputMode::ANY;
    KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
    int maxLength_ = 0;
    EditBoxDelegate* delegate_ = nullptr;

    Scale9Sprite* background_ = nullptr;  // children
    Label* label_ = nullptr;
    Label* placeholderLabel_ = nullptr;
    float caretClock_ = 0;
    bool caretShown_ = false;
};

} // namespace engine
