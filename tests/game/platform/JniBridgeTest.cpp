// The engine's JNI bridge without a VM: signatures, text conversion, argument checks and the
// desktop's registry of host implementations.

#include <gtest/gtest.h>

#include "engine/JniBridge.h"
#include "engine/JniHostRegistry.h"
#include "engine/JniText.h"

using namespace engine;

namespace {

// Exercises the bridge at three levels: pure functions that parse signatures and convert text, the
// value type that carries arguments, and full calls answered by registered C++ functions. In the
// fixture's tests a call goes from JniBridge to the current backend, a JniHostRegistry built anew
// for each test, and back as a JniValue. Backend, log handler and the record of reported methods
// are static state of the bridge, so SetUp installs them and TearDown takes the first two away
// again. Failures are observed in two ways: the default result and the messages gathered in
// reports.
class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry = std::make_shared<JniHostRegistry>();
        JniBridge::setBackend(registry);
        // The bridge reports a failing method once, so a method that failed in an earlier test
        // would stay silent here without this reset.
        JniBridge::resetReports();
        JniBridge::setLogHandler([this](const std::string& message) { reports.push_back(message); });
    }
    void TearDown() override {
        // The handler captures this fixture by pointer and must be gone before the fixture is
        // destroyed.
        JniBridge::setLogHandler(nullptr);
        JniBridge::setBackend(nullptr);
    }

    // Kept beside the bridge's backend so that a test can register and remove methods while the
    // bridge is already using the registry.
    std::shared_ptr<JniHostRegistry> registry;
    std::vector<std::string> reports;
};

TEST(JniSignature, ReadsEveryKindTheBridgeCarries) {
    auto signature = JniSignature::parse(
        "(ZIJFDLjava/lang/String;[Ljava/lang/String;[ZLjava/util/Map;)Ljava/lang/String;");
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature->parameters,
              (std::vector<JniType>{JniType::BOOLEAN, JniType::INT, JniType::LONG, JniType::FLOAT, JniType::DOUBLE,
                                    JniType::STRING, JniType::STRING_ARRAY, JniType::BOOLEAN_ARRAY,
                                    JniType::STRING_MAP}));
    // Index 6 is the seventh parameter, after Z, I, J, F, D and the single string. The descriptor
    // keeps its leading bracket, which sets it apart from the plain string at index 5.
    EXPECT_EQ(signature->parameterDescriptors[6], "[Ljava/lang/String;");
    EXPECT_EQ(signature->result, JniType::STRING);
    EXPECT_TRUE(signature->isSupported());
}

// The two kinds of failure matter to callers: an unsupported signature such as (B)V still parses
// and so has a known result type, while a malformed one yields no signature object at all.
TEST(JniSignature, TellsMalformedFromUnsupported) {
    struct Case {
        const char* signature;
        bool wellFormed;
        bool supported;
    };
    const Case cases[] = {
        {"()V", true, true},
        {"(Ljava/lang/String;J)V", true, true},
        {"(B)V", true, false},                      // byte
        {"(Ljava/lang/Object;)V", true, false},     // other classes
        {"([I)V", true, false},                     // other arrays
        {"([[Ljava/lang/String;)V", true, false},   // nested arrays
        {"()[Z", true, true},
        {"", false, false},
        {"V", false, false},                        // no parameter list
        {"(I", false, false},                       // unclosed
        {"(V)V", false, false},                     // void parameter
        {"(Ljava/lang/String)V", false, false},     // class without ';'
        {"(L;)V", false, false},
        {"()", false, false},                       // no result
        {"()VV", false, false},                     // trailing text
        {"(Q)V", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature);
        auto signature = JniSignature::parse(c.signature);
        EXPECT_EQ(signature.has_value(), c.wellFormed);
        // A malformed row has no signature to ask, so its supported flag is not checked.
        if (signature) {
            EXPECT_EQ(signature->isSupported(), c.supported);
        }
    }
}

TEST(JniText, ConvertsBetweenUtf8AndUtf16) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // Some literals are split because a hex escape takes in as many hex digits as follow; "\xAC5"
    // would be read as one escape. The NUL row passes its length of 3, since a plain literal would
    // end at the NUL. U+1F43E needs two UTF-16 units: less 0x10000 it is 0xF43E, whose upper bits
    // 0x3D give D83D and lower ten bits 0x3E give DC3E.
    const Case cases[] = {
        {"ascii", "Level_12", u"Level_12"},
        {"two-byte", "caf\xC3\xA9", u"caf\u00e9"},
        {"three-byte", "\xE2\x82\xAC" "5", u"\u20ac" "5"},
        {"beyond the basic plane: a surrogate pair", "\xF0\x9F\x90\xBE", u"\U0001F43E"},
        {"NUL is text like any other", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(jni::utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(jni::utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(JniText, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // One replacement stands for a whole bad sequence, not for each byte: the three bytes ED A0
    // 80, which would decode to the surrogate D800, give a single U+FFFD. C0 AF would decode to
    // 0x2F, a slash that fits in one byte, and F4 90 80 80 to 0x110000, one past the last code
    // point. A valid byte after a truncated sequence is not swallowed, so C3 followed by A keeps
    // the A.
    const Case cases[] = {
        {"stray continuation byte", "a\x80" "b", u"a\ufffd" "b"},
        {"truncated sequence", "a\xE2\x82", u"a\ufffd"},
        {"truncated before ascii", "\xC3" "A", u"\ufffd" "A"},
        {"overlong slash", "\xC0\xAF", u"\ufffd"},
        {"encoded surrogate", "\xED\xA0\x80", u"\ufffd"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\ufffd"},
        {"invalid lead byte", "\xFF", u"\ufffd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(jni::utf8ToUtf16(c.utf8), c.utf16);
    }
    // EF BF BD is U+FFFD in UTF-8. An unpaired surrogate has no UTF-8 form, so it is replaced in
    // this direction too, and the text after it is kept.
    EXPECT_EQ(jni::utf16ToUtf8(std::u16string(1, char16_t(0xD83D))), "\xEF\xBF\xBD") << "lone surrogate";
    EXPECT_EQ(jni::utf16ToUtf8(u"\xDC00" "a"), "\xEF\xBF\xBD" "a") << "low surrogate first";
}

TEST(JniValue, CppTypesMapToTheirJavaTypes) {
    EXPECT_EQ(JniValue(true).getType(), JniType::BOOLEAN);
    EXPECT_EQ(JniValue(7).getType(), JniType::INT);
    EXPECT_EQ(JniValue(7u).getType(), JniType::INT);
    EXPECT_EQ(JniValue(7L).getType(), JniType::LONG);
    // int64_t is long on some platforms and long long on others; both have to end up as a Java
    // long.
    EXPECT_EQ(JniValue(int64_t{7}).getType(), JniType::LONG);
    EXPECT_EQ(JniValue(0.5f).getType(), JniType::FLOAT);
    EXPECT_EQ(JniValue(0.5).getType(), JniType::DOUBLE);
    // Left to the language, a char pointer would convert to bool before it converted to
    // std::string, so this guards against text arriving as a boolean.
    EXPECT_EQ(JniValue("text").getType(), JniType::STRING);
    EXPECT_EQ(JniValue(JniStringArray{}).getType(), JniType::STRING_ARRAY);
    EXPECT_EQ(JniValue(JniBooleanArray{}).getType(), JniType::BOOLEAN_ARRAY);
    EXPECT_EQ(JniValue(JniStringMap{}).getType(), JniType::STRING_MAP);
    // 4000000000 does not fit a signed 32-bit int; the same bits read as signed are 4000000000 -
    // 4294967296 = -294967296.
    EXPECT_EQ(JniValue(4000000000u).asInt(), -294967296) << "unsigned keeps its bit pattern";
    // Reading an INT as a long gives zero instead of widening it, so the getter must match the
    // stored type.
    EXPECT_EQ(JniValue(7).asLong(), 0) << "no conversions between types";
}

TEST_F(JniBridgeTest, RegisteredMethodReceivesTheArgumentsAndAnswers) {
    JniArguments received;
    registry->registerStaticMethod("com/example/Shop", "price", "(Ljava/lang/String;I)F",
                                   [&received](const JniArguments& arguments) {
                                       received = arguments;
                                       return JniValue(1.5f);
                                   });
    // The literal and the 3 are boxed as STRING and INT, which must agree with the signature
    // before the registry's function runs.
    EXPECT_EQ(JniBridge::call("com/example/Shop", "price", "(Ljava/lang/String;I)F", "coins", 3), JniValue(1.5f));
    EXPECT_EQ(received, (JniArguments{JniValue("coins"), JniValue(3)}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(JniBridgeTest, FailuresAreSkippedWithTheDefaultAndReportedOncePerMethod) {
    int calls = 0;
    registry->registerStaticMethod("com/example/Shop", "open", "(I)Z", [&calls](const JniArguments&) {
        ++calls;
        return JniValue(true);
    });
    // Declares a string but answers an int, for the check after the loop that the bridge tests
    // results as well as arguments.
    registry->registerStaticMethod("com/example/Shop", "badResult", "()Ljava/lang/String;",
                                   [&calls](const JniArguments&) { ++calls; return JniValue(5); });
    struct Case {
        const char* what;
        JniMethod method;
        JniArguments arguments;
        JniValue expected;
        int implementationCalls;
    };
    // The expected default follows the result type in the signature: Z gives false even when a
    // parameter is unsupported, as in (B)Z. With "(I" no result type can be read, so the answer is
    // an empty JniValue.
    const Case cases[] = {
        {"other signature", {"com/example/Shop", "open", "(J)Z"}, {JniValue(1L)}, JniValue(false), 0},
        {"other name", {"com/example/Shop", "opened", "(I)Z"}, {JniValue(1)}, JniValue(false), 0},
        {"other class", {"com/example/Store", "open", "(I)Z"}, {JniValue(1)}, JniValue(false), 0},
        {"argument of another type", {"com/example/Shop", "open", "(I)Z"}, {JniValue(1L)}, JniValue(false), 0},
        {"missing argument", {"com/example/Shop", "open", "(I)Z"}, {}, JniValue(false), 0},
        {"malformed signature", {"com/example/Shop", "open", "(I"}, {JniValue(1)}, JniValue(), 0},
        {"type the bridge cannot carry", {"com/example/Shop", "open", "(B)Z"}, {JniValue(1)}, JniValue(false), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        // Needed in each turn because two rows share open(I)Z; without it the second of them would
        // produce no report. Clearing reports only empties the test's own list.
        JniBridge::resetReports();
        calls = 0;
        EXPECT_EQ(JniBridge::callStatic(c.method, c.arguments), c.expected);
        // The repeated call shows that the default is given again while the report is not.
        EXPECT_EQ(JniBridge::callStatic(c.method, c.arguments), c.expected);
        EXPECT_EQ(calls, c.implementationCalls);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(c.method.describe()), std::string::npos) << reports[0];
    }
    // An implementation answering the wrong type gives the default result.
    EXPECT_EQ(JniBridge::call("com/example/Shop", "badResult", "()Ljava/lang/String;"), JniValue(""));
}

TEST_F(JniBridgeTest, WithoutABackendEveryCallIsSkipped) {
    JniBridge::setBackend(nullptr);
    EXPECT_EQ(JniBridge::call("com/example/Shop", "count", "()I"), JniValue(0));
    EXPECT_EQ(JniBridge::call("com/example/Shop", "name", "()Ljava/lang/String;"), JniValue(""));
    // Two different methods were called, so there is one report for each.
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(JniBridgeTest, RegistryRefusesSignaturesItCouldNeverServe) {
    auto answer = [](const JniArguments&) { return JniValue(); };
    EXPECT_FALSE(registry->registerStaticMethod("com/example/Shop", "a", "(I", answer));
    EXPECT_FALSE(registry->registerStaticMethod("com/example/Shop", "b", "(C)V", answer));
    // A valid signature is not enough; an empty function is refused at registration, so it cannot
    // be reached by a call later.
    EXPECT_FALSE(registry->registerStaticMethod("com/example/Shop", "c", "()V", nullptr));
    EXPECT_EQ(registry->size(), 0u);
    EXPECT_TRUE(registry->registerStaticMethod("com/example/Shop", "d", "()V", answer));
    EXPECT_TRUE(JniBridge::hasStaticMethod({"com/example/Shop", "d", "()V"}));
    registry->unregisterStaticMethod({"com/example/Shop", "d", "()V"});
    EXPECT_FALSE(JniBridge::hasStaticMethod({"com/example/Shop", "d", "()V"}));
}

// Checks re-entry: while outer runs, it changes the registry entry it was called through and then
// calls the bridge again. This would hang if the registry held a non-recursive lock while running
// an implementation.
TEST_F(JniBridgeTest, AnImplementationMayCallTheBridgeAndReplaceItself) {
    int inner = 0;
    registry->registerStaticMethod("com/example/A", "outer", "()V", [this, &inner](const JniArguments&) {
        registry->registerStaticMethod("com/example/A", "outer", "()V", [](const JniArguments&) { return JniValue(); });
        JniBridge::call("com/example/A", "inner", "(I)V", 1);
        return JniValue();
    });
    // Registered after outer, which works because outer looks inner up by name only when it runs.
    registry->registerStaticMethod("com/example/A", "inner", "(I)V", [&inner](const JniArguments& arguments) {
        inner += arguments[0].asInt();
        return JniValue();
    });
    JniBridge::call("com/example/A", "outer", "()V");
    EXPECT_EQ(inner, 1);
}

} // namespace
