#pragma once
// Calls of static Java methods by method name and class path, one member per argument shape.
//
// Each looks the method up with the signature of its shape, converts texts to Java strings,
// calls, and releases the local references it made. A method that cannot be found is skipped
// (the engine's JNI bridge logs it once) and the result is 0, false, 0.0 or empty text.

#include <string>

class JniHelpers {
public:
    // "()V"
    static void jniCommonVoidCall(const std::string& methodName, const std::string& classPath);
    // "(I)V"
    static void jniCommonVoidCall(const std::string& methodName, const std::string& classPath, int value);
    static void jniCommonVoidCall(const std::string& methodName, const std::string& classPath, unsigned value);
    // "(F)V"
    static void jniCommonVoidCall(const std::string& methodName, const std::string& classPath, float value);
    // "(Ljava/lang/String;)V"
    static void jniCommonVoidCall(const std::string& methodName, const std::string& classPath,
                                  const std::string& text);
    // "(Ljava/lang/String;Ljava/lang/String;)V"
    static void jniCommonVoidCall(const std::string& methodName, const std::string& classPath,
                                  const std::string& text1, const std::string& text2);
    // Keeps a literal second text from being taken for the bool of the overload below.
    static void jniCommonVoidCall(const std::string& methodName, const std::string& classPath,
                                  const std::string& text1, const char* text2) {
        jniCommonVoidCall(methodName, classPath, text1, std::string(text2 ? text2 : ""));
    }
    // "(Ljava/lang/String;Z)V"
    static void jniCommonVoidCall(const std::string& methodName, const std::string& classPath,
                                  const std::string& text, bool value);
    // "(Ljava/lang/String;J)V", the value widened to a signed 64-bit long
    static void jniCommonVoidCall(const std::string& methodName, const std::string& classPath,
                                  const std::string& text, long value);
    // "(Ljava/lang/String;I)V"
    static void jniCommonVoidCall(const std::string& methodName, const std::string& classPath,
                                  const std::string& text, int value);
    // "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V"
    static void jniCommonVoidCall(const std::string& methodName, const std::string& classPath,
                                  const std::string& text1, const std::string& text2,
                                  const std::string& text3, const std::string& text4, long value);

    // "(Ljava/lang/String;)I"
    static int jniCommonIntCall(const std::string& methodName, const std::string& classPath,
                                const std::string& text);
    // "(Ljava/lang/String;Z)I"
    static int jniCommonIntCall(const std::string& methodName, const std::string& classPath,
                                const std::string& text, bool value);

    // "()Z"
    static bool jniCommonBoolCall(const std::string& methodName, const std::string& classPath);
    // "(I)Z"
    static bool jniCommonBoolCall(const std::string& methodName, const std::string& classPath, unsigned value);

    // "()F"
    static float jniCommonFloatCall(const std::string& methodName, const std::string& classPath);

    // "()Ljava/lang/String;": the Java string's text as UTF-8
    static std::string jniCommonVoidCallReturnString(const std::string& methodName,
                                                     const std::string& classPath);
};
