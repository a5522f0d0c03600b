#pragma once
// Every tag under which the HUD keeps a child that code finds again. Names only: no code uses
// these numbers bare.

// Counter labels.
constexpr int kColourCountTagBase = 0;  // 0 to 2: the colour targets' counts
constexpr int kScoreLabelTag = 4;
constexpr int kMovesLabelTag = 5;
constexpr int kCoinsLabelTag = 6;
constexpr int kTargetScoreLabelTag = 7;
constexpr int kSecondsLabelTag = 8;
constexpr int kCounterLabelTagLast = kSecondsLabelTag;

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
// The colour targets' check marks (110 + target index).
constexpr int kCheckTagBase = 110;
// The marker that the completion was announced.
constexpr int kCompletionMarkerTag = 222;
// The chain's markers, held and flying: only ChainMarkers knows the tags inside this range
// (the length label's 555 excepted).
constexpr int kChainMarkerTagFirst = 300;
constexpr int kChainMarkerTagLast = 699;
// The length label over the chain's head.
constexpr int kChainLengthLabelTag = 555;
// Lamps inside the lamp node.
constexpr int kLampTagBase = 20;
