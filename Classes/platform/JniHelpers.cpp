/*
 * Maps every typed overload onto a single JniBridge::call, pairing the C++ arguments with a JNI
 * signature written out by hand. The signature's letters have to agree with the arguments that
 * follow it, in order and in width, since that string is what selects among Java methods of the
 * same name. Where a method returns something, the as...() call at the end has to match the letter
 * after the closing bracket. Callers pass the method name first and the bridge takes the class
 * path first, so the two swap places in each body.
 */
#include "platform/JniHelpers.h"

#include <cstdint>

#include "engine/JniBridge.h"

using engine::JniBridge;

void JniHelpers::jniCommonVoidCall(const std::string& methodName, const std::string& classPath) {
    JniBridge::call(classPath, methodName, "()V");
}

void JniHelpers::jniCommonVoidCall(const std::string& methodName, const std::string& classPath, int value) {
    JniBridge::call(classPath, methodName, "(I)V", static_cast<int32_t>(value));
}

// Java has no unsigned int, so the value travels as the same 32 bits read as signed: 7 arrives as
// 7, but 3000000000 arrives as -1294967296.
void JniHelpers::jniCommonVoidCall(const std::string& methodName, const std::string& classPath, unsigned value) {
    JniBridge::call(classPath, methodName, "(I)V", static_cast<int32_t>(value));
}

void JniHelpers::jniCommonVoidCall(const std::string& methodName, const std::string& classPath, float value) {
    JniBridge::call(classPath, methodName, "(F)V", value);
}

void JniHelpers::jniCommonVoidCall(const std::string& methodName, const std::string& classPath,
                                   const std::string& text) {
    JniBridge::call(classPath, methodName, "(Ljava/lang/String;)V", text);
}

void JniHelpers::jniCommonVoidCall(const std::string& methodName, const std::string& classPath,
                                   const std::string& text1, const std::string& text2) {
    JniBridge::call(classPath, methodName, "(Ljava/lang/String;Ljava/lang/String;)V", text1, text2);
}

void JniHelpers::jniCommonVoidCall(const std::string& methodName, const std::string& classPath,
                                   const std::string& text, bool value) {
    JniBridge::call(classPath, methodName, "(Ljava/lang/String;Z)V", text, value);
}

// A C++ long is 32 bits wide on 32-bit Android and 64 on 64-bit devices, while a Java long has 64
// on both. The cast gives the bridge the width that J stands for on either.
void JniHelpers::jniCommonVoidCall(const std::string& methodName, const std::string& classPath,
                                   const std::string& text, long value) {
    JniBridge::call(classPath, methodName, "(Ljava/lang/String;J)V", text, static_cast<int64_t>(value));
}

// An int argument selects this overload and so looks for a Java method taking I. Passing 5L
// instead of 5 would select the long overload and look for one taking J, a different method to the
// VM.
void JniHelpers::jniCommonVoidCall(const std::string& methodName, const std::string& classPath,
                                   const std::string& text, int value) {
    JniBridge::call(classPath, methodName, "(Ljava/lang/String;I)V", text, static_cast<int32_t>(value));
}

void JniHelpers::jniCommonVoidCall(const std::string& methodName, const std::string& classPath,
                                   const std::string& text1, const std::string& text2,
                                   const std::string& text3, const std::string& text4, long value) {
    JniBridge::call(classPath, methodName,
                    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V", text1,
                    text2, text3, text4, static_cast<int64_t>(value));
}

// The answer comes back wrapped by the bridge and asInt() unwraps it. A 0 may be the Java method's
// own answer or the result of a failed lookup; the caller cannot tell which.
int JniHelpers::jniCommonIntCall(const std::string& methodName, const std::string& classPath,
                                 const std::string& text) {
    return JniBridge::call(classPath, methodName, "(Ljava/lang/String;)I", text).asInt();
}

int JniHelpers::jniCommonIntCall(const std::string& methodName, const std::string& classPath,
                                 const std::string& text, bool value) {
    return JniBridge::call(classPath, methodName, "(Ljava/lang/String;Z)I", text, value).asInt();
}

bool JniHelpers::jniCommonBoolCall(const std::string& methodName, const std::string& classPath) {
    return JniBridge::call(classPath, methodName, "()Z").asBool();
}

bool JniHelpers::jniCommonBoolCall(const std::string& methodName, const std::string& classPath, unsigned value) {
    return JniBridge::call(classPath, methodName, "(I)Z", static_cast<int32_t>(value)).asBool();
}

float JniHelpers::jniCommonFloatCall(const std::string& methodName, const std::string& classPath) {
    return JniBridge::call(classPath, methodName, "()F").asFloat();
}

// Despite the "Void" in its name, this one returns the Java method's text; "Void" fits only the
// empty argument list.
std::string JniHelpers::jniCommonVoidCallReturnString(const std::string& methodName,
                                                      const std::string& classPath) {
    return JniBridge::call(classPath, methodName, "()Ljava/lang/String;").asString();
}
