#pragma once
// The level's target, dropped in from above at the start of a level, and the mission-completed
// picture at its end. It stays 4.3 s (1.4 s in, 1.5 s still, 1.4 s out), closes by itself and
// swallows every touch meanwhile.

#include "Lib/BasePopup.h"

class PopupTarget : public BasePopup {
public:
    static PopupTarget* create();
    using BasePopup::init;
    bool init() override;
    void Show() override;
    void Hide() override;

    virtual bool getIsComplete() const { return isComplete; }
    // True: the mission-completed picture; false: the level's target.
    virtual void setIsComplete(bool complete) { isComplete = complete; }

    engine::Node* getTargetNode() const { return targetNode; }
    engine::Node* getCompletedNode() const { return completedNode; }
    engine::Sprite* getTitleSprite() const { return titleSprite; }

private:
    void buildTarget();

    engine::Sprite* titleSprite = nullptr;
    engine::Sprite* completedSprite = nullptr;
    bool isComplete = false;
    engine::Node* targetNode = nullptr;
    engine::Node* completedNode = nullptr;
};
