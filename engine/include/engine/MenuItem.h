#pragma once
// Menu items: the touchable entries of a Menu.
//
// An item is highlighted (`selected`) while a finger that started on it is on it, and activated
// when that finger lifts on it; a disabled item is neither. Items have anchor (0.5, 0.5) and sit
// in their menu's space. A toggle switches to its next state before its call-back runs.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

class Label;

class MenuItem : public Node {
public:
    // Receives the item that was activated.
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create(Callback callback = nullptr);
    bool init() override;
    bool initWithCallback(Callback callback);

    // Runs the call-back when the item is enabled.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    // The item's box in its parent's (the menu's) space.
    Rect rect() const { return getBoundingBox(); }
    // Whether a point in world space is on the item.
    bool containsWorldPoint(const Vec2& worldPoint) const;

protected:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item drawn by one of three nodes (usually sprites): normal, selected (while pressed) and
// disabled. Without a selected or disabled image the normal one shows in that state.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, Callback callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback) {
        return create(normal, selected, nullptr, std::move(callback));
    }
    bool initWithNodes(Node* normal, Node* selected, Node* disabled, Callback callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image, int z);

    Node* normal_ = nullptr;  // children of the item
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

// A MenuItemSprite from sprite-frame names (falling back to image files); an empty name means
// no image for that state. Null when the normal image cannot be found.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled = "", Callback callback = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Callback callback) {
        return create(normal, selected, "", std::move(callback));
    }
    bool initWithNames(const std::string& normal, const std::string& selected, const std::string& disabled,
                       Callback callback);
};

// An item showing a label (or any node); it grows by 20 % while pressed and turns grey when
// disabled.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, Callback callback = nullptr);
    bool initWithLabel(Node* label, Callback callback);

    void setLabel(Node* label);
    Node* getLabel() const { return label_; }
    // Sets the text when the label is a Label.
    void setString(const std::string& text);
    void setDisabledColor(const Color3B& color) { disabledColor_ = color; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    Node* label_ = nullptr;  // child
    Color3B colorBackup_;
    Color3B disabledColor_{126, 126, 126};
    float originalScale_ = 1;
};

// Several items of which one shows at a time; each activation shows the next, then calls back.
class MenuItemToggle : public MenuItem {
public:
    ~MenuItemToggle() override;
    static MenuItemToggle* createWithCallback(Callback callback, std::initializer_list<MenuItem*> items);
    static MenuItemToggle* createWithCallback(Callback callback, const std::vector<MenuItem*>& items);
    bool initWithItems(Callback callback, const std::vector<MenuItem*>& items);

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return items_; }
    // Shows the item at `index` (indices past the end are ignored).
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return selectedIndex_; }
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    std::vector<MenuItem*> items_;  // retained
    unsigned selectedIndex_ = 0;
    MenuItem* shown_ = nullptr;  // the child showing now
};

} // namespace engine
