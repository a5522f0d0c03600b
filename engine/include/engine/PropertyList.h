#pragma once
// XML property lists: dict, array, string, integer, real, true, false (date and data read as
// strings). Unknown or malformed input gives an empty result, never an exception.

#include <optional>
#include <string>

#include "engine/Value.h"

namespace engine::plist {

// Parses the document; nullopt when it is not a well-formed property list. Integers too wide
// for an int come back as doubles; an empty <plist/> is a null Value.
std::optional<Value> parse(const std::string& xmlText);
// Writes a value as a property-list document (keys of maps sorted, for stable output). The
// format has no null, so null values (in maps and arrays alike) are left out.
std::string write(const Value& root);

} // namespace engine::plist
