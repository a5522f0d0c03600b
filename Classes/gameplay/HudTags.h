#pragma once
// Tags under which the HUD keeps the children other code finds again (the play field's chain
// markers are in GameplayLayer.h).

// Counter labels 0 to 8 use their own number as tag (3 is free).
constexpr int kPowerBarBackTag = 10;
constexpr int kPowerBarTag = 11;
constexpr int kScoreBarBackTag = 12;
constexpr int kScoreBarTag = 13;
constexpr int kLosePopupTag = 14;
constexpr int kSaveMePopupTag = 15;
constexpr int kPausePopupTag = 16;
constexpr int kTargetPopupTag = 17;
constexpr int kWinPopupTag = 18;
constexpr int kTutorialPopupTag = 19;
constexpr int kCoinShopPopupTag = 20;
// Inside the HUD's menu.
constexpr int kPauseButtonTag = 31;
constexpr int kShuffleButtonTag = 32;
// Booster icons (tag 50 + booster index) and their uses labels (60 + index).
constexpr int kBoosterIconTagBase = 50;
constexpr int kBoosterUsesTagBase = 60;
constexpr int kCheckTagBase = 110;
// Lamps inside the lamp node.
constexpr int kLampTagBase = 20;
