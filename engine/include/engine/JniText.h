#pragma once
// UTF-8 ⇄ UTF-16 for texts crossing to Java. Java strings are UTF-16; JNI's own "UTF" calls use
// a modified UTF-8 that differs from ours for NUL and for characters outside the BMP, so the
// bridge converts itself. Malformed input becomes U+FFFD, never a crash.

#include <string>
#include <string_view>

namespace engine::jni {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

} // namespace engine::jni
