#pragma once
// The two Java classes of the Android application the game talks to.

// Adverts, the store page, links, game services, Google Analytics and billing.
inline constexpr const char* kNativeUtilsClass = "com/googleplay/services/NativeUtils";

// The application's main activity: Flurry and Facebook. Its native method's exported name in
// JniNatives.cpp spells the same path.
inline constexpr const char* kHostActivityClass = "com/tarnwix/bramblequox/BramblequoxActivity";
