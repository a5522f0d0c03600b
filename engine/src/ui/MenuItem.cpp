/*
 * Implements the clickable entries of a menu: a bare item with a call-back, and kinds that show
 * images, a label or a cycling set of sub-items. The owner calls selected() and unselected() as a
 * touch comes and goes, then activate() to run the call-back. Each kind overrides these to change
 * its look and calls the base version to keep the shared enabled and selected flags. Content size
 * doubles as the touch area, so it is updated whenever the visible content is replaced.
 */
#include "engine/MenuItem.h"

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

// --- MenuItem ---------------------------------------------------------------------------------

MenuItem* MenuItem::create(Callback callback) {
    return createWith<MenuItem>([&](MenuItem& item) { return item.initWithCallback(std::move(callback)); });
}

bool MenuItem::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool MenuItem::initWithCallback(Callback callback) {
    if (!init()) return false;
    callback_ = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The call-back may remove this item; keep it alive until it returns.
    RefPtr<MenuItem> keepAlive(this);
    // Runs a copy, because the call-back may replace callback_ while it is still executing.
    Callback callback = callback_;
    callback(this);
}

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
    // Testing in the item's own space makes its position, scale and rotation count.
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(Vec2::ZERO, getContentSize()).containsPoint(local);
}

// --- MenuItemSprite ---------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    return createWith<MenuItemSprite>(
        [&](MenuItemSprite& item) { return item.initWithNodes(normal, selected, disabled, std::move(callback)); });
}

bool MenuItemSprite::initWithNodes(Node* normal, Node* selected, Node* disabled, Callback callback) {
    // The normal image is required, since it gives the item its size and is the fallback for the
    // other two.
    if (!normal || !initWithCallback(std::move(callback))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image, int z) {
    // Setting the same node again must not remove it, as that could free the very image about to
    // be added.
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        addChild(image, z);
        // Anchored at the corner, the image's lower left meets the item's, so both cover the same
        // box when sizes match.
        image->setAnchorPoint(Vec2::ZERO);
        image->setPosition(Vec2::ZERO);
    }
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image, 0);
    // Only the normal image sets the size; the touch area stays put when another image shows.
    if (image) setContentSize(image->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image, 0);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image, 0);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    // The base call goes first because the image is chosen from the flags.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // Falls back to the normal image when the wanted one is missing. A disabled item without a
    // disabled image therefore shows normal_, even if it is still marked selected.
    Node* shown = normal_;
    if (!enabled_ && disabled_) shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    for (Node* image : {normal_, selectedImage_, disabled_}) {
        if (image) image->setVisible(image == shown);
    }
}

// --- MenuItemImage ----------------------------------------------------------------------------

namespace {
Node* imageNamed(const std::string& name) {
    // An empty name means no image: harmless for selected and disabled, but it makes
    // initWithNodes() fail for normal.
    if (name.empty()) return nullptr;
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) return Sprite::createWithSpriteFrameName(name);
    return Sprite::create(name);
}
} // namespace

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, const std::string& disabled,
                                     Callback callback) {
    return createWith<MenuItemImage>(
        [&](MenuItemImage& item) { return item.initWithNames(normal, selected, disabled, std::move(callback)); });
}

bool MenuItemImage::initWithNames(const std::string& normal, const std::string& selected, const std::string& disabled,
                                  Callback callback) {
    return initWithNodes(imageNamed(normal), imageNamed(selected), imageNamed(disabled), std::move(callback));
}

// --- MenuItemLabel ----------------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label, Callback callback) {
    return createWith<MenuItemLabel>(
        [&](MenuItemLabel& item) { return item.initWithLabel(label, std::move(callback)); });
}

bool MenuItemLabel::initWithLabel(Node* label, Callback callback) {
    if (!label || !initWithCallback(std::move(callback))) return false;
    setLabel(label);
    colorBackup_ = label->getColor();
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    // Returning early keeps the current label from being removed and possibly freed before it is
    // added again.
    if (label_ == label) return;
    if (label_) removeChild(label_, true);
    label_ = label;
    if (label_) {
        addChild(label_);
        label_->setAnchorPoint(Vec2::ZERO);
        label_->setPosition(Vec2::ZERO);
        setContentSize(label_->getContentSize());
    }
}

void MenuItemLabel::setString(const std::string& text) {
    // A node that is not a Label has no text to set and is left as it is.
    if (auto* label = dynamic_cast<Label*>(label_)) {
        label->setString(text);
        // New text changes the label's size, and the touch area has to follow.
        setContentSize(label->getContentSize());
    }
}

void MenuItemLabel::selected() {
    if (!enabled_) return;
    // Stored only on the first of repeated calls, so the growth does not build up: from scale 1, a
    // second selected() gives 1.2 again and not 1.44.
    if (!selected_) originalScale_ = getScaleX();
    MenuItem::selected();
    setScale(originalScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
    // Without a matching selected(), originalScale_ may be out of date and would overwrite a scale
    // set since.
    if (!selected_) return;
    MenuItem::unselected();
    setScale(originalScale_);
}

void MenuItemLabel::setEnabled(bool enabled) {
    if (enabled_ == enabled || !label_) {
        MenuItem::setEnabled(enabled);
        return;
    }
    if (!enabled) {
        // Saved at the moment of disabling, so a colour given to the label while enabled comes
        // back later. It has to be read before the disabled colour is applied.
        colorBackup_ = label_->getColor();
        label_->setColor(disabledColor_);
    } else {
        label_->setColor(colorBackup_);
    }
    MenuItem::setEnabled(enabled);
}

// --- MenuItemToggle ---------------------------------------------------------------------------

MenuItemToggle::~MenuItemToggle() {
    // Balances the retain() in addSubItem().
    for (MenuItem* item : items_) item->release();
}

MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback, std::initializer_list<MenuItem*> items) {
    return createWithCallback(std::move(callback), std::vector<MenuItem*>(items));
}

MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback, const std::vector<MenuItem*>& items) {
    return createWith<MenuItemToggle>(
        [&](MenuItemToggle& toggle) { return toggle.initWithItems(std::move(callback), items); });
}

bool MenuItemToggle::initWithItems(Callback callback, const std::vector<MenuItem*>& items) {
    if (!initWithCallback(std::move(callback))) return false;
    for (MenuItem* item : items) addSubItem(item);
    // An index that matches no item makes the next call do its full work. With an empty list that
    // call returns early, the index stays out of range and getSelectedItem() gives null.
    selectedIndex_ = UINT32_MAX;
    setSelectedIndex(0);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    // Only the shown item is a child, so this reference is what keeps the others alive.
    item->retain();
    items_.push_back(item);
    // Lets a toggle created without items show the first one it is given.
    if (items_.size() == 1 && !shown_) setSelectedIndex(0);
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    // An out-of-range index is ignored. The test of shown_ lets index 0 through when nothing is
    // displayed yet.
    if (index >= items_.size() || (index == selectedIndex_ && shown_)) return;
    selectedIndex_ = index;
    // Removed without cleanup, because the item will be shown again when its turn comes.
    if (shown_) removeChild(shown_, false);
    shown_ = items_[index];
    addChild(shown_);
    shown_->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The toggle takes the size of the shown item, so its touch area may change with each state.
    setContentSize(shown_->getContentSize());
    shown_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return selectedIndex_ < items_.size() ? items_[selectedIndex_] : nullptr;
}

void MenuItemToggle::activate() {
    if (!enabled_) return;
    // The new state shows before the call-back runs, so the call-back reads it.
    if (!items_.empty()) setSelectedIndex((selectedIndex_ + 1) % unsigned(items_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    MenuItem::setEnabled(enabled);
    // Items out of sight are switched too, so they look right when their turn comes.
    for (MenuItem* item : items_) item->setEnabled(enabled);
}

} // namespace engine
