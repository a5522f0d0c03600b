// [Game][Popups] what the booster dialog and the coin shop look like, drawn by SDL's software
// renderer: a picked slot shows its check mark, a locked slot its lock, the shop its four
// packages. With BQ_POPUP_SHOTS set to a directory, each is also written there as a PNG.
#include "support/DrawnFrame.h"
#include "support/PopupsFixture.h"
#include "engine/Label.h"
#include "screens/PopupCoinShop.h"
#include "screens/PopupSelectItem.h"

namespace bq::test {
namespace {

class ShopLook : public PopupsFixture {
protected:
    // Draws one frame on green into `frame`; the frames between are not drawn at all.
    void readFrame(const char* shotName = nullptr) {
        director->setClearColor({90, 140, 90, 255});
        ASSERT_TRUE(frame.draw([this] { step(); }, "BQ_POPUP_SHOTS", shotName));
    }
    ScreenPixel at(engine::Vec2 p) const { return frame.at(p); }
    // The window point of a slot's child with `tag`.
    static engine::Vec2 pointOf(engine::Node* slot, int tag) { return centreOf(slot->getChildByTag(tag)); }

    DrawnFrame frame;
};

TEST_F(ShopLook, APickedSlotShowsItsCheckMarkAndALockedSlotItsLock) {
    for (int i = 0; i < 3; ++i) levels->activeItem(i);
    levels->addCoin(5000);
    levels->setTempLevel(29);
    auto* popup = PopupSelectItem::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup);
    popup->Show();
    stepFor(0.6f);
    readFrame();
    engine::Node* picked = popup->getSlot(0);
    engine::Node* locked = popup->getSlot(3);
    const engine::Vec2 checkPoint = pointOf(picked, PopupSelectItem::kCheckTag);
    const ScreenPixel checkBefore = at(checkPoint);
    // Where slot 3 has its lock, the open slot 2 shows its plain slot.
    const engine::Vec2 lockPoint = pointOf(locked, PopupSelectItem::kLockTag);
    const engine::Vec2 sameInOpenSlot = lockPoint - locked->getPosition() + popup->getSlot(2)->getPosition();

    tapNode(picked);
    stepFor(0.3f);
    readFrame("booster_popup");
    EXPECT_GT(at(checkPoint).distance(checkBefore), 60) << "the check mark is drawn over the picked slot";
    EXPECT_GT(at(lockPoint).distance(at(sameInOpenSlot)), 60) << "the lock is drawn on the locked slot";
    // The description stays within the slot frame, clear of PLAY below it.
    engine::Label* detailLabel = popup->getDetailLabel();
    const engine::Rect text = detailLabel->getBoundingBox();
    engine::Node* play = popup->getMenu()->getChildByTag(PopupSelectItem::kPlayTag);
    const float textBottom =
        text.getMaxY() - static_cast<float>(detailLabel->getNumberOfLines()) * detailLabel->getLineHeight() * detailLabel->getScale();
    EXPECT_GT(textBottom, play->getBoundingBox().getMaxY());
}

TEST_F(ShopLook, TheShopShowsItsFourPackagesAboveTheBackdrop) {
    auto* shop = PopupCoinShop::create();
    ASSERT_NE(shop, nullptr);
    scene->addChild(shop);
    readFrame();
    const ScreenPixel outsideBefore = at({40, 40});
    shop->Show();
    stepFor(0.6f);
    readFrame("coin_shop");
    // 180 of 255 black over what lies below.
    const ScreenPixel outside = at({40, 40});
    EXPECT_NEAR(outside.g, outsideBefore.g * 75 / 255, 3);
    for (int i = 0; i < kCoinPackageCount; ++i) {
        engine::Node* button = shop->getMenu()->getChildByTag(i);
        ASSERT_NE(button, nullptr);
        EXPECT_GT(at(centreOf(button)).brightness(), 3 * 80) << "package " << i;
    }
}

} // namespace
} // namespace bq::test
