#pragma once
// KeloButtonUI: a KeloButton with a look.
//
// Styles (each builds the look once: a second init does nothing; each turns touches on):
//   initWithOneSprite / initWith9Sprite    one picture that shrinks to `pressScale` while pressed
//                                          and a glow (nine-slice of "common/particles1.png") that
//                                          fades in with the shrink;
//   initWithTwoPath / initWithTwo9Sprite   two pictures swapped while pressed;
//   initWithLightFromSpriteFrame           a sprite frame, lit additively while pressed.
// Captions are TrueType labels in "fonts/myriadprobold.ttf"; `addTextAndClickAffterTime` shows a
// caption "text (n)" counting down once a second and clicks the button itself when n reaches 0.
//
// The press animation runs in `beforeVisit`, one step per frame drawn: the picture moves 20 % of
// the way to its target scale each frame.

#include <string>

#include "Lib/KeloButton.h"

namespace engine { class Label; }

class KeloButtonUI : public KeloButton {
public:
    static KeloButtonUI* create();

    bool initWithOneSprite(const std::string& file);
    bool initWith9Sprite(const std::string& file, const engine::Rect& capInsets, const engine::Size& size);
    // Takes both nodes as children: `normal` at z 0, `highlight` at z −1, both centred.
    bool initWithTwoPath(engine::Node* normal, engine::Node* highlight);
    bool initWithTwoPath(const std::string& normalFile, const std::string& highlightFile);
    bool initWithTwo9Sprite(const std::string& normalFile, const engine::Rect& normalInsets,
                            const std::string& highlightFile, const engine::Rect& highlightInsets,
                            const engine::Size& size);
    bool initWithLightFromSpriteFrame(const std::string& frameName);

    // A centred caption 6 points below the middle (on the picture, or on the button in swap
    // mode); `outline` points of black outline when not 0. Null when the font cannot be read.
    engine::Label* addText(const std::string& text, float fontSize, const engine::Color3B& color, int outline);
    // An icon at the left and a caption beside it.
    engine::Label* addTextQuibStyle(const std::string& text, const std::string& iconFrame);
    // "text (seconds)", counting down once a second; at 0 the button clicks itself.
    engine::Label* addTextAndClickAffterTime(const std::string& text, int seconds, float fontSize,
                                             const engine::Color3B& color, int outline);

    engine::Node* getBackGround() const { return background; }
    engine::Node* getHighlight() const { return highlight; }
    int getCountdown() const { return countdown; }
    engine::Label* getCountdownLabel() const { return countdownLabel; }

    void beforeVisit() override;

    // 1.0 switches the press animation off.
    float pressScale = 0.96f;

private:
    // The glow behind a one-picture button, 30 points larger than `size`.
    void addGlow(const engine::Size& size);
    void textandaction(float dt);
    std::string countdownCaption() const;

    engine::Node* background = nullptr;  // children (of the button, or the glow of the picture)
    engine::Node* highlight = nullptr;
    bool swapMode = false;
    int countdown = 0;
    std::string countdownText;
    engine::Label* countdownLabel = nullptr;
};
