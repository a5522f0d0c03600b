/*
 * Sends screen views and events through one native googleTracking call, leaving the fields that do
 * not apply empty.
 */
#include "platform/GAManager.h"

#include "platform/NativeUtils.h"

void GAManager::trackingScreen(const std::string& name) { NativeUtils::googleTracking(name, "", "", "", 0); }

void GAManager::trackingEvent(const std::string& category, const std::string& action,
                              const std::string& label, int value) {
    NativeUtils::googleTracking("", category, action, label, value);
}

void GAManager::initGoogleAnalytics() {}
