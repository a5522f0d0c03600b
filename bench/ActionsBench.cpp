// The engine's frame cost with many animated nodes: 10,000 nodes each running a repeating
// sequence of eased moves, scales and fades.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Scene.h"

using namespace engine;

// Measures stepFrame alone: the scene is built and warmed up before timing starts, and drawing is
// off. The argument sets the node count.
static void BM_TenThousandEasedNodes(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->reset();
    director->setDrawingEnabled(false);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Node* node = Node::create();
        // Rows of 1536 nodes, one unit apart: node 1537 lands at (1, 1).
        node->setPosition(static_cast<float>(i % 1536), static_cast<float>(i / 1536));
        scene->addChild(node);
        // One round lasts 1.7 seconds and undoes itself: the moves of +30 and -30 cancel, and
        // scale and opacity return to 1 and 255, so nodes do not drift however long the run.
        node->runAction(RepeatForever::create(Sequence::create(
            {EaseSineOut::create(MoveBy::create(0.5f, {30, 0})), EaseBounceOut::create(ScaleTo::create(0.3f, 1.2f)),
             EaseElasticOut::create(MoveBy::create(0.4f, {-30, 0})), EaseExponentialIn::create(FadeTo::create(0.2f, 128)),
             ScaleTo::create(0.2f, 1), FadeTo::create(0.1f, 255)})));
    }
    // Keeps the work of the first frames out of both the timing and the allocation count read
    // next.
    director->stepFrames(2);
    uint64_t frames = 0;
    uint64_t before = bq::bench::allocations();
    for (auto _ : state) {
        director->stepFrame();
        ++frames;
    }
    uint64_t allocated = bq::bench::allocations() - before;
    state.counters["allocs/frame"] = frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0;
    state.counters["nodes"] = count;
    director->reset();
}
BENCHMARK(BM_TenThousandEasedNodes)->Arg(10000)->Unit(benchmark::kMillisecond);
