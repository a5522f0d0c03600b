#pragma once
// UTF-8 to code points and back; malformed bytes read as U+FFFD.

#include <string>

namespace engine::text {

std::u32string decodeUtf8(const std::string& text);
std::string encodeUtf8(const std::u32string& text);

} // namespace engine::text
