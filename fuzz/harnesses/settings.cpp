// The settings store over a damaged or foreign "settings.plist": reading never fails, and a
// value set afterwards (any bytes, any key) is what a new process reads back.
#include "FuzzSupport.h"
#include "engine/FileUtils.h"
#include "engine/Settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::setUpHeadlessEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bq::fuzz::Input in(data, size);
    std::string key = in.string(32);
    std::string value = in.string(128);
    const int number = in.intIn(INT32_MIN, INT32_MAX);
    std::string dir = bq::fuzz::freshDirectory("settings");
    engine::FileUtils::getInstance()->setWritablePath(dir);
    bq::fuzz::writeFile(dir + "settings.plist", in.rest());

    engine::Settings* settings = engine::Settings::getInstance();
    settings->reload();
    settings->getBoolForKey("ismusic");
    settings->getIntegerForKey("coins", 7);
    settings->getFloatForKey("volume", 0.5f);
    settings->getStringForKey("username");
    settings->getStringForKey(key);

    settings->setStringForKey(key, value);
    settings->setIntegerForKey(key + "#n", number);
    BQ_FUZZ_CHECK(settings->getStringForKey(key) == value);
    settings->reload();
    BQ_FUZZ_CHECK(settings->getStringForKey(key, "\x01missing") == value);
    BQ_FUZZ_CHECK(settings->getIntegerForKey(key + "#n", number ^ 1) == number);
    settings->deleteValueForKey(key);
    settings->reload();
    BQ_FUZZ_CHECK(settings->getStringForKey(key, "\x01gone") == "\x01gone");
    return 0;
}
