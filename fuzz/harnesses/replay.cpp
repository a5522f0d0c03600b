// Recordings of touches: the file reads as the text does, whatever parses is at most the longest
// run a recording may ask for and writes out as text that parses to the same recording,
// and, for some inputs, the recording is played on a fresh run of its level for up to ten
// seconds of frames (the touches land wherever they say, the run must stay whole).
#include <algorithm>

#include "FuzzGame.h"
#include "FuzzSupport.h"
#include "bot/FreshRun.h"
#include "bot/Replay.h"
#include "engine/Director.h"
#include "engine/Scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::setUpGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bq::fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const std::string recording = in.rest();
    std::string error;
    auto replay = Replay::fromText(recording, &error);
    // The host reads the file: the same answer as the text.
    std::string path = bq::fuzz::freshDirectory("replay") + "run.replay";
    bq::fuzz::writeFile(path, recording);
    std::string loadError;
    auto loaded = Replay::load(path, &loadError);
    BQ_FUZZ_CHECK(loaded.has_value() == replay.has_value());
    if (!replay) {
        BQ_FUZZ_CHECK(!error.empty());
        BQ_FUZZ_CHECK(loadError == error);
        return 0;
    }
    BQ_FUZZ_CHECK(loaded->toText() == replay->toText());
    BQ_FUZZ_CHECK(replay->frames <= Replay::kMaxFrames);
    std::string text = replay->toText();
    auto reread = Replay::fromText(text, &error);
    BQ_FUZZ_CHECK(reread.has_value());
    BQ_FUZZ_CHECK(reread->toText() == text);
    BQ_FUZZ_CHECK(reread->events.size() == replay->events.size());
    if (!(mode & 1)) return 0;

    engine::Director* director = engine::Director::getInstance();
    const float frameTime = director->getAnimationInterval();
    director->setAnimationInterval(reread->frameTime);
    startFreshRun(reread->level, reread->seed);
    ReplayPlayer player(*reread);
    for (int frame = 0; frame < 600 && player.feed(); ++frame) director->stepFrame();
    director->setAnimationInterval(frameTime);
    director->replaceScene(engine::Scene::create());
    director->stepFrame();
    return 0;
}
