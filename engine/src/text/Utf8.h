#pragma once
// UTF-8 to code points and back; malformed bytes read as U+FFFD.

#include <string>

namespace engine::text {

std::u32string decodeUtf8(const std::string& text);
// The same into `out`, whose storage is reused.
void decodeUtf8(const std::string& text, std::u32string& out);
std::string encodeUtf8(const std::u32string& text);

} // namespace engine::text
