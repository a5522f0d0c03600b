#pragma once
// The hint bubble of the first three levels: a pet with a speech bubble that slides in from the
// left edge with one sentence. It takes no touches at all: they go to the board, which dismisses
// the hint.

#include "Lib/BasePopup.h"
#include "gameplay/GameplayTypes.h"

namespace engine { class Label; }

class PopTutorial : public BasePopup {
public:
    static PopTutorial* create();
    using BasePopup::init;
    bool init() override;
    void Show() override;
    void Hide() override;

    virtual eTutorial getTutType() const { return tutType; }
    // Shows the sentence of `step`.
    virtual void setTutType(eTutorial step);
    void onSelected(engine::Node*) {}
    engine::Label* getTipLabel() const { return tipLabel; }

    // The sentence of each hint; empty for kTutNone and unknown values.
    static const char* textFor(eTutorial step);

private:
    engine::Label* tipLabel = nullptr;
    eTutorial tutType = kTutNone;
};
