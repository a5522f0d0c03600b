// [Engine][Settings] persistence across a restart, damaged files, every change on disk at once.
#include <gtest/gtest.h>

#include <string>

#include "engine/FileUtils.h"
#include "engine/PropertyList.h"
#include "engine/Settings.h"
#include "support/ScratchDirectory.h"

using namespace engine;
using bq::test::readTextFile;
using bq::test::writeTextFile;

namespace {

// Runs the settings store against a scratch writable directory and checks it through the file it
// leaves there. The tests share one Settings instance, so SetUp reloads it after the base fixture
// has prepared the directory, and only then works out the file's path. A later reload stands in
// for a restart: what is read after it has to come from disk, not from memory. Damaged input is
// written straight to the path, and the next reload has to cope with it.
class EngineSettings : public bq::test::ScratchFixture {
protected:
    void SetUp() override {
        ScratchFixture::SetUp();
        settings = Settings::getInstance();
        settings->reload();
        path = files->getWritablePath() + "settings.plist";
    }
    // What is on disk now, read without going through Settings.
    ValueMap onDisk() const {
        // Text that does not parse gives an empty map, just as an empty dict does.
        auto root = plist::parse(readTextFile(path));
        return root ? root->asValueMap() : ValueMap{};
    }
    void fillSample() {
        settings->setBoolForKey("ismusic", true);
        settings->setIntegerForKey("coins", -1250);
        // Compared exactly in expectSample, so the text form on disk must bring back the very same
        // float.
        settings->setFloatForKey("volume", 0.7f);
        // The ampersand and angle brackets have a meaning in XML, so they come back intact only if
        // they are escaped on writing.
        settings->setStringForKey("username", "pond & <frog>");
    }
    void expectSample() {
        EXPECT_TRUE(settings->getBoolForKey("ismusic"));
        EXPECT_EQ(settings->getIntegerForKey("coins"), -1250);
        EXPECT_EQ(settings->getFloatForKey("volume"), 0.7f);
        EXPECT_EQ(settings->getStringForKey("username"), "pond & <frog>");
    }

    Settings* settings = nullptr;
    std::string path;
};

TEST_F(EngineSettings, ValuesSurviveARestart) {
    EXPECT_EQ(settings->getFilePath(), path);
    EXPECT_FALSE(settings->getBoolForKey("ismusic"));
    EXPECT_TRUE(settings->getBoolForKey("ismusic", true)) << "defaults apply while a key is absent";
    EXPECT_EQ(settings->getIntegerForKey("coins", 9), 9);
    EXPECT_EQ(settings->getStringForKey("username", "guest"), "guest");

    fillSample();
    settings->setBoolForKey("iseffect", false);
    settings->reload();
    expectSample();
    // The default passed is the opposite of the stored value; a lost key would read as true.
    EXPECT_FALSE(settings->getBoolForKey("iseffect", true)) << "a stored false is not the default";

    settings->deleteValueForKey("coins");
    settings->reload();
    EXPECT_EQ(settings->getIntegerForKey("coins", 9), 9);
    EXPECT_TRUE(settings->getBoolForKey("ismusic"));
}

TEST_F(EngineSettings, EveryChangeIsOnDiskAtOnce) {
    settings->setIntegerForKey("latestid", 3);
    EXPECT_EQ(valueForKey(onDisk(), "latestid"), Value(3));
    settings->setStringForKey("latestid", "kim");
    EXPECT_EQ(valueForKey(onDisk(), "latestid"), Value("kim"));
    settings->deleteValueForKey("latestid");
    // Removing the last key leaves an empty store, yet the file itself stays, as the directory
    // listing below shows. That listing also fails if saving leaves a second file behind.
    EXPECT_TRUE(onDisk().empty());
    EXPECT_TRUE(settings->flush());
    EXPECT_EQ(bq::test::directoryEntries(files->getWritablePath()), std::set<std::string>{"settings.plist"});
}

TEST_F(EngineSettings, ValuesOfAnotherTypeConvertLeniently) {
    writeTextFile(path, "<plist><dict><key>level</key><string>25</string><key>on</key><integer>1</integer></dict></plist>");
    settings->reload();
    EXPECT_EQ(settings->getIntegerForKey("level"), 25);
    EXPECT_TRUE(settings->getBoolForKey("on"));
}

TEST_F(EngineSettings, DamagedFileReadsAsEmptyAndIsWrittenAgain) {
    fillSample();
    const std::string good = readTextFile(path);
    struct Case {
        const char* what;
        std::string text;
    };
    // The junk case gives its length, 10, because its first byte is a NUL and would otherwise end
    // the string at once.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"binary junk", std::string("\x00\xff\x13\x37<plist", 10)},
        {"root is not a dict", "<plist><array><true/></array></plist>"},
        {"well-formed XML, not a plist", "<settings><ismusic>1</ismusic></settings>"},
    };
    for (const Case& c : cases) {
        writeTextFile(path, c.text);
        settings->reload();
        EXPECT_FALSE(settings->getBoolForKey("ismusic")) << c.what;
        EXPECT_EQ(settings->getStringForKey("username", "none"), "none") << c.what;

        // One write after the damage must produce a readable file again; the reload makes sure the
        // 5 comes from it.
        settings->setIntegerForKey("coins", 5);
        settings->reload();
        EXPECT_EQ(settings->getIntegerForKey("coins"), 5) << c.what;
    }
}

TEST_F(EngineSettings, FileCutAtAnyLengthNeverLoadsHalfAStore) {
    fillSample();
    const std::string good = readTextFile(path);
    const std::string closing = "</plist>";
    // A cut at or past the end of the closing tag loses only what trails it, so the store is still
    // whole. With a single trailing newline, for example, only the longest cut, one byte short of
    // the full size, has to load the sample.
    const size_t lastValidCut = good.rfind(closing) + closing.size();
    for (size_t length = 0; length < good.size(); ++length) {
        writeTextFile(path, good.substr(0, length));
        settings->reload();
        if (length >= lastValidCut) {
            expectSample();
        } else {
            // The default 1 differs from the stored -1250, so a value rescued from a cut file
            // would show.
            EXPECT_EQ(settings->getIntegerForKey("coins", 1), 1) << "cut at " << length;
            EXPECT_EQ(settings->getStringForKey("username"), "") << "cut at " << length;
        }
    }
}

TEST_F(EngineSettings, ANewWritableDirectoryIsANewStore) {
    settings->setStringForKey("username", "first");
    files->setWritablePath(scratch / "other");
    // No reload here: changing the writable directory must by itself switch the store, or "first"
    // would still be read.
    EXPECT_EQ(settings->getStringForKey("username"), "");
    settings->setStringForKey("username", "second");
    files->setWritablePath(scratch / "writable");
    EXPECT_EQ(settings->getStringForKey("username"), "first");
}

} // namespace
