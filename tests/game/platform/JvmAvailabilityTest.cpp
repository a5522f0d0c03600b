// Says plainly when the JVM-backed bridge tests cannot run in this build or on this machine.

#include <gtest/gtest.h>

#include "JvmHarness.h"

#ifdef BQ_JVM_TESTS
TEST(JvmBridge, TheJdksVirtualMachineStarts) {
    std::string whyNot;
    if (!bq::test::Jvm::get(&whyNot)) GTEST_SKIP() << whyNot;
    EXPECT_NE(bq::test::Jvm::env(), nullptr);
}
#else
TEST(JvmBridge, TheJdksVirtualMachineStarts) {
    GTEST_SKIP() << "built without a JDK (no jni.h or libjvm found): the JVM-backed bridge tests are left out";
}
#endif
