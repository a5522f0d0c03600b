/*
 * Sends Flurry events to the host activity, plain ones through FlurryHelper and those with
 * parameters directly over the JNI bridge.
 */
#include "platform/FlurryAgent.h"

#include <vector>

#include "engine/JniBridge.h"
#include "platform/FlurryHelper.h"
#include "platform/PlatformClasses.h"

void FlurryAgent::logEvent(const std::string& name) { FlurryHelper::trackingEvent(name); }

void FlurryAgent::logEvent(const std::string& name, const std::map<std::string, std::string>& parameters) {
    std::vector<std::string> keys, values;
    keys.reserve(parameters.size());
    values.reserve(parameters.size());
    // Both arrays are filled in one pass, so a key and its value share the same index.
    for (const auto& [key, value] : parameters) {
        keys.push_back(key);
        values.push_back(value);
    }
    engine::JniBridge::call(kHostActivityClass, "flurryTracking",
                            "(Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;)V", name,
                            std::move(keys), std::move(values));
}
