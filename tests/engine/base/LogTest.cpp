// The engine's log: one prefix for every line, a minimum level, and missing assets reported once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "support/EngineFixture.h"

namespace {

// Captures what the engine logs by swapping in a sink that stores each line and its level at the
// same index of two vectors. The sink and the minimum level belong to the whole process, so
// TearDown puts both back.
class EngineLog : public bq::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        previous = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            lines.push_back(line);
            levels.push_back(level);
        });
    }
    void TearDown() override {
        // The installed sink holds a pointer to this fixture, so it must be replaced before the
        // fixture is destroyed.
        engine::setLogSink(previous);
        engine::setLogLevel(engine::LogLevel::Info);
        EngineFixture::TearDown();
    }
    engine::LogSink previous;
    std::vector<std::string> lines;
    std::vector<engine::LogLevel> levels;
};

TEST_F(EngineLog, LinesCarryThePrefixAndAreaAndHonourTheMinimumLevel) {
    engine::log(engine::LogLevel::Warning, "audio", "cannot load %s (%d)", "a.mp3", 7);
    engine::log(engine::LogLevel::Debug, "audio", "not shown at the default level");
    engine::setLogLevel(engine::LogLevel::Error);
    engine::log(engine::LogLevel::Warning, "audio", "below the minimum now");
    engine::log(engine::LogLevel::Error, "files", "shown");
    // Four calls, two lines: the Debug one falls below the default level and the second Warning
    // below Error.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[engine] audio: cannot load a.mp3 (7)");
    EXPECT_EQ(levels[0], engine::LogLevel::Warning);
    EXPECT_EQ(lines[1], "[engine] files: shown");
}

TEST_F(EngineLog, AMissingAssetIsReportedOnceHoweverOftenItIsAskedFor) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine::TextureCache::getInstance()->addImage("no_such_picture_for_the_log.png"), nullptr);
        EXPECT_EQ(engine::Sprite::createWithSpriteFrameName("no_such_frame_for_the_log.png"), nullptr);
    }
    // Six failed lookups leave one line per name, in the order of first request.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("no_such_picture_for_the_log.png"), std::string::npos);
    EXPECT_NE(lines[1].find("no_such_frame_for_the_log.png"), std::string::npos);
}

} // namespace
