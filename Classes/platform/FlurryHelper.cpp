/*
 * Passes event names and page views to the host activity through the same one-string
 * flurryTracking call.
 */
#include "platform/FlurryHelper.h"

#include "platform/JniHelpers.h"
#include "platform/PlatformClasses.h"

void FlurryHelper::trackingEvent(const std::string& name) {
    JniHelpers::jniCommonVoidCall("flurryTracking", kHostActivityClass, name);
}

void FlurryHelper::trackingPageview(const std::string& name) {
    JniHelpers::jniCommonVoidCall("flurryTracking", kHostActivityClass, name);
}
