/*
 * Prepares what in-process benchmarks share: a game launched once, temporary directories, and a
 * texture to draw. startGameOnce takes its save directory from throwawayDirectory, whose static
 * list removes the directories at normal program exit.
 */
#include "BenchGame.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "AppDelegate.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Texture2D.h"

namespace bq::bench {

namespace {
struct Throwaways {
    std::vector<std::string> directories;
    ~Throwaways() {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        for (const std::string& directory : directories) std::filesystem::remove_all(directory, ignored);
    }
};
} // namespace

std::string throwawayDirectory(const std::string& what) {
    static Throwaways made;
    std::string pattern = "/tmp/bq-bench-" + what + "-XXXXXX";
    // mkdtemp replaces the six X characters in place, so afterwards pattern holds the real path.
    if (!mkdtemp(pattern.data())) {
        std::perror("bq_bench: no throwaway directory under /tmp");
        std::exit(1);
    }
    made.directories.push_back(pattern);
    return pattern;
}

void startGameOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    engine::FileUtils::getInstance()->setResourceRoot(BQ_RESOURCES_DIR);
    engine::FileUtils::getInstance()->setWritablePath(throwawayDirectory("game"));
    engine::Director::getInstance()->setFrameSize(768, 1024);
    // Static, so it outlives this call. The directory list was constructed earlier and is
    // therefore destroyed later, after app.
    static AppDelegate app;
    app.applicationDidFinishLaunching();
    engine::Director::getInstance()->setDrawingEnabled(false);
}

engine::Texture2D* softDiscTexture() {
    std::vector<uint8_t> pixels(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Distance from the centre, scaled by 16: pixel (0, 15) gives about 0.97 and alpha 15,
            // while corner (0, 0) gives 1.37 and alpha 0.
            float d = std::hypot(float(x) - 15.5f, float(y) - 15.5f) / 16;
            uint8_t* p = &pixels[size_t(y * 32 + x) * 4];
            p[0] = 90; p[1] = 180; p[2] = 255;
            p[3] = uint8_t(d < 1 ? 255 * (1 - d * d) : 0);
        }
    }
    return engine::Texture2D::createWithPixels(std::move(pixels), 32, 32);
}

} // namespace bq::bench
