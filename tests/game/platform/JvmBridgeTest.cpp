// The engine's JNI bridge and the game's JniHelpers against the JDK's VM: every argument shape
// arrives with its signature and values, results come back, failures give the default result.

#include "JvmHarness.h"

#ifdef BQ_JVM_TESTS

#include <functional>
#include <thread>

#include "engine/JniBridge.h"
#include "engine/JniHostRegistry.h"
#include "platform/JniHelpers.h"

using namespace engine;

namespace bq::test {
namespace {

// Sends calls through JniHelpers and JniBridge into Java test classes and compares what arrived
// with what was sent. The Java side records each call as text, and drainCalls hands over the
// entries gathered since the last drain, so a test drains after each step it wants to check on its
// own. Results return as JniValue, and failures show up as default values plus entries in the
// fixture's reports. The later tests cover what a plain call does not show: pending exceptions,
// local references and threads new to the VM.
constexpr const char* kShapes = "com/tarnwix/bramblequox/test/Shapes";
constexpr const char* kCallLog = "com/tarnwix/bramblequox/test/CallLog";

// One helper call together with the log entry and result it should produce. The log text is the
// method name, its descriptor and the arguments in brackets, with an f after floats and an L after
// longs.
struct ShapeCase {
    const char* shape;
    std::function<JniValue()> call;  // the result, or nothing for void members
    const char* expectedCall;
    JniValue expectedResult;
};

TEST_F(JvmBridgeTest, EveryHelperShapeArrivesWithItsSignatureAndArguments) {
    // The calls name no signature: the helper builds it from the C++ argument types, and the
    // choice of helper sets the result type. So "t" and 5000000000L through jniCommonVoidCall
    // become (Ljava/lang/String;J)V, while "t" and 3 become (Ljava/lang/String;I)V. That long is
    // above 2147483647, so a cut to 32 bits on the way would show in the log.
    const ShapeCase cases[] = {
        {"()V", [] { JniHelpers::jniCommonVoidCall("none", kShapes); return JniValue(); }, "none()V []", {}},
        {"(I)V", [] { JniHelpers::jniCommonVoidCall("anInt", kShapes, -5); return JniValue(); },
         "anInt(I)V [-5]", {}},
        {"(I)V unsigned keeps its bits",
         [] { JniHelpers::jniCommonVoidCall("anInt", kShapes, 4000000000u); return JniValue(); },
         "anInt(I)V [-294967296]", {}},
        {"(F)V", [] { JniHelpers::jniCommonVoidCall("aFloat", kShapes, 0.5f); return JniValue(); },
         "aFloat(F)V [0.5f]", {}},
        {"(String)V", [] { JniHelpers::jniCommonVoidCall("text", kShapes, std::string("abc")); return JniValue(); },
         "text(Ljava/lang/String;)V [\"abc\"]", {}},
        {"(String,String)V from two literals",
         [] { JniHelpers::jniCommonVoidCall("twoTexts", kShapes, "first", "second"); return JniValue(); },
         "twoTexts(Ljava/lang/String;Ljava/lang/String;)V [\"first\", \"second\"]", {}},
        {"(String,Z)V", [] { JniHelpers::jniCommonVoidCall("textBool", kShapes, "t", true); return JniValue(); },
         "textBool(Ljava/lang/String;Z)V [\"t\", true]", {}},
        {"(String,J)V",
         [] { JniHelpers::jniCommonVoidCall("textLong", kShapes, "t", 5000000000L); return JniValue(); },
         "textLong(Ljava/lang/String;J)V [\"t\", 5000000000L]", {}},
        {"(String,I)V", [] { JniHelpers::jniCommonVoidCall("textInt", kShapes, "t", 3); return JniValue(); },
         "textInt(Ljava/lang/String;I)V [\"t\", 3]", {}},
        {"(String x4,J)V",
         [] { JniHelpers::jniCommonVoidCall("fourTextsLong", kShapes, "a", "b", "c", "d", -2L); return JniValue(); },
         "fourTextsLong(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V "
         "[\"a\", \"b\", \"c\", \"d\", -2L]", {}},
        {"(String)I", [] { return JniValue(JniHelpers::jniCommonIntCall("intOfText", kShapes, "abcd")); },
         "intOfText(Ljava/lang/String;)I [\"abcd\"]", JniValue(44)},
        {"(String,Z)I", [] { return JniValue(JniHelpers::jniCommonIntCall("intOfTextBool", kShapes, "x", true)); },
         "intOfTextBool(Ljava/lang/String;Z)I [\"x\", true]", JniValue(-7)},
        {"()Z", [] { return JniValue(JniHelpers::jniCommonBoolCall("yes", kShapes)); }, "yes()Z []", JniValue(true)},
        {"(I)Z", [] { return JniValue(JniHelpers::jniCommonBoolCall("isOdd", kShapes, 3u)); },
         "isOdd(I)Z [3]", JniValue(true)},
        {"()F", [] { return JniValue(JniHelpers::jniCommonFloatCall("ratio", kShapes)); }, "ratio()F []",
         JniValue(0.75f)},
        {"()String", [] { return JniValue(JniHelpers::jniCommonVoidCallReturnString("greeting", kShapes)); },
         "greeting()Ljava/lang/String; []", JniValue("h\xC3\xA9llo \xF0\x9F\x90\xBE")},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.shape);
        JniValue result = c.call();
        EXPECT_EQ(result, c.expectedResult) << result.describe();
        // Comparing with a list of exactly one entry also catches a call that arrives twice or not
        // at all.
        EXPECT_EQ(drainCalls(), std::vector<std::string>{c.expectedCall});
    }
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(JvmBridgeTest, ContainersCrossBothWays) {
    // The map is written with beta first but logged with alpha first, so the expected text does
    // not depend on insertion order.
    JniBridge::call(kShapes, "aMap", "(Ljava/util/Map;)V", JniStringMap{{"beta", "2"}, {"alpha", "1"}});
    EXPECT_EQ(drainCalls(), std::vector<std::string>{"aMap(Ljava/util/Map;)V [{\"alpha\"=\"1\", \"beta\"=\"2\"}]"});

    EXPECT_EQ(JniBridge::call(kShapes, "someMap", "()Ljava/util/Map;").asStringMap(),
              (JniStringMap{{"alpha", "first"}, {"zeta", "last"}}));
    // A null element reads as empty text.
    EXPECT_EQ(JniBridge::call(kShapes, "someTexts", "()[Ljava/lang/String;").asStringArray(),
              (JniStringArray{"one", "", "thr\xC3\xA9" "e"}));
}

TEST_F(JvmBridgeTest, TextsKeepNulAndCharactersBeyondTheBasicPlane) {
    // JNI's own "UTF" calls would cut at the NUL and mangle the paw print.
    JniHelpers::jniCommonVoidCall("text", kShapes, std::string("caf\xC3\xA9\0\xF0\x9F\x90\xBE!", 11));
    EXPECT_EQ(drainCalls(), std::vector<std::string>{"text(Ljava/lang/String;)V [\"caf\\u00e9\\u0000\\ud83d\\udc3e!\"]"});
}

// A method the Java side lacks, under each result type: skipped, default result, reported once.
struct MissingCase {
    const char* what;
    JniMethod method;
    // The default for the result type in the signature: false, zero, empty text, or an empty value
    // for void.
    JniValue expected;
};

// Shared by the VM test and the host registry test, so both backends are held to the same
// behaviour. The yes and greeting rows name methods that exist under another signature, which
// shows that a matching name alone is not enough.
const MissingCase kMissing[] = {
    {"unknown name", {kShapes, "nothingHere", "()Z"}, JniValue(false)},
    {"known name, other parameters", {kShapes, "yes", "(I)Z"}, JniValue(false)},
    {"known name, other result", {kShapes, "greeting", "()I"}, JniValue(0)},
    {"unknown text method", {kShapes, "absentText", "()Ljava/lang/String;"}, JniValue("")},
    {"unknown float method", {kShapes, "absentRatio", "()F"}, JniValue(0.0f)},
    {"unknown class", {"com/tarnwix/bramblequox/Gone", "none", "()V"}, JniValue()},
};

// Works on the fixture's reports list, which it empties first. It does not reset the bridge's
// memory of reported methods, so each row must name a method that has not failed since the last
// reset.
void expectSkippedOnce(const MissingCase& c, std::vector<std::string>& reports) {
    SCOPED_TRACE(c.what);
    reports.clear();
    EXPECT_EQ(JniBridge::callStatic(c.method, {}), c.expected);
    EXPECT_EQ(JniBridge::callStatic(c.method, {}), c.expected);
    ASSERT_EQ(reports.size(), 1u) << "reported once per method";
    EXPECT_NE(reports[0].find(c.method.describe()), std::string::npos) << reports[0];
}

// A failed class or method lookup in JNI leaves a Java exception pending, and most JNI calls are
// not allowed until it is cleared. The successful call at the end depends on the bridge having
// done that.
TEST_F(JvmBridgeTest, MissingMethodsAreSkippedWithTheDefaultResult) {
    for (const MissingCase& c : kMissing) expectSkippedOnce(c, reports);
    EXPECT_TRUE(drainCalls().empty());
    // The VM is left in order: the next call goes through.
    EXPECT_TRUE(JniHelpers::jniCommonBoolCall("yes", kShapes));
    EXPECT_EQ(drainCalls().size(), 1u);
}

TEST_F(JvmBridgeTest, TheHostRegistryFailsTheSameWay) {
    // The desktop's stand-in for Shapes, with the methods the Java class has.
    auto registry = std::make_shared<JniHostRegistry>();
    int calls = 0;
    auto count = [&calls](const JniArguments&) { ++calls; return JniValue(true); };
    registry->registerStaticMethod(kShapes, "yes", "()Z", count);
    registry->registerStaticMethod(kShapes, "greeting", "()Ljava/lang/String;",
                                   [&calls](const JniArguments&) { ++calls; return JniValue("hi"); });
    JniBridge::setBackend(registry);
    // The rows must be able to report afresh against the new backend; a method already reported
    // would stay silent and fail the count of one.
    JniBridge::resetReports();
    for (const MissingCase& c : kMissing) expectSkippedOnce(c, reports);
    // Shows that the near misses on yes and greeting did not run the functions registered under
    // those names.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(JniHelpers::jniCommonBoolCall("yes", kShapes));
    EXPECT_EQ(calls, 1);
}

TEST_F(JvmBridgeTest, AnExceptionGivesTheDefaultAndIsCleared) {
    // The Java method throws, so there is no result to read and the int default is returned. The
    // exception's message has to reach the report, as it is the only trace left once the exception
    // is cleared.
    EXPECT_EQ(JniBridge::call(kShapes, "explode", "()I"), JniValue(0));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("no ads today"), std::string::npos) << reports[0];
    EXPECT_FALSE(Jvm::env()->ExceptionCheck());
    // A further call on the same thread must give its real answer, not the default.
    EXPECT_EQ(JniHelpers::jniCommonFloatCall("ratio", kShapes), 0.75f);
}

TEST_F(JvmBridgeTest, ArgumentsThatDoNotFitTheSignatureAreNotSent) {
    // The int64_t is boxed as LONG where the signature asks for I, and it is not narrowed. The
    // next call leaves the integer out altogether. Both name the same method, hence one report for
    // two failures.
    EXPECT_EQ(JniBridge::call(kShapes, "textInt", "(Ljava/lang/String;I)V", "t", int64_t{3}), JniValue());
    EXPECT_EQ(JniBridge::call(kShapes, "textInt", "(Ljava/lang/String;I)V", "t"), JniValue());
    EXPECT_TRUE(drainCalls().empty());
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(JvmBridgeTest, LocalReferencesAreReleased) {
    JNIEnv* env = Jvm::env();
    // The check itself: a reference still held is seen as held.
    jstring held = env->NewStringUTF("held by the test");
    Jvm::callStaticVoid(kCallLog, "watch", "(Ljava/lang/Object;)V", held);
    EXPECT_EQ(Jvm::callStaticInt(kCallLog, "watchedStillHeld", "()I"), 1);
    // Dropped before the loop so that the final count is not raised by the test's own reference.
    env->DeleteLocalRef(held);

    // The test runs in native code that does not return to Java between turns, so the VM frees no
    // local references by itself. Each turn creates five, fifteen in all, and one left over would
    // show in the count.
    for (int i = 0; i < 3; ++i) {
        JniBridge::call(kShapes, "keepWeakly", "(Ljava/lang/String;[Ljava/lang/String;)V", "alpha",
                        JniStringArray{"beta", "gamma"});
        EXPECT_FALSE(JniBridge::call(kShapes, "freshText", "()Ljava/lang/String;").asString().empty());
    }
    // Three calls each handed over a text, an array and its two items, and took back a text.
    EXPECT_EQ(Jvm::callStaticInt(kCallLog, "watchedStillHeld", "()I"), 0);
}

TEST_F(JvmBridgeTest, OnLoadInstallsABackendThatServesThreadsTheVmDoesNotKnow) {
    // Remembered so the test can tell that onLoad put a new backend in place and did not keep the
    // fixture's.
    auto before = JniBridge::getBackend();
    EXPECT_EQ(jni::onLoad(Jvm::get()), JNI_VERSION_1_6);
    EXPECT_NE(JniBridge::getBackend(), before);
    bool answer = false;
    // A JNIEnv belongs to one thread and this thread has none yet, so the backend must attach it
    // before calling. The join also makes it valid to read answer afterwards.
    std::thread worker([&answer] { answer = JniHelpers::jniCommonBoolCall("yes", kShapes); });
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(drainCalls(), std::vector<std::string>{"yes()Z []"});
}

} // namespace
} // namespace bq::test

#endif
