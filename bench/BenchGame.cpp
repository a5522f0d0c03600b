#include "BenchGame.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "AppDelegate.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"

namespace bq::bench {

namespace {
struct Throwaways {
    std::vector<std::string> directories;
    ~Throwaways() {
        std::error_code ignored;
        for (const std::string& directory : directories) std::filesystem::remove_all(directory, ignored);
    }
};
} // namespace

std::string throwawayDirectory(const std::string& what) {
    static Throwaways made;
    std::string pattern = "/tmp/bq-bench-" + what + "-XXXXXX";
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
    static AppDelegate app;
    app.applicationDidFinishLaunching();
    engine::Director::getInstance()->setDrawingEnabled(false);
}

} // namespace bq::bench
