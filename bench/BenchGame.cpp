#include "BenchGame.h"

#include <cstdlib>

#include "AppDelegate.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"

namespace bq::bench {

void startGameOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    char pattern[] = "/tmp/bq-bench-XXXXXX";
    engine::FileUtils::getInstance()->setResourceRoot(BQ_RESOURCES_DIR);
    engine::FileUtils::getInstance()->setWritablePath(mkdtemp(pattern));
    engine::Director::getInstance()->setFrameSize(768, 1024);
    static AppDelegate app;
    app.applicationDidFinishLaunching();
    engine::Director::getInstance()->setDrawingEnabled(false);
}

} // namespace bq::bench
