#pragma once
// A fresh director with a running scene for every test, stepped by hand at 1/60 s.

#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace bq::test {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        director = engine::Director::getInstance();
        director->reset();
        director->setFrameSize(768, 1024);
        director->setDesignResolutionSize(1536, 2048, engine::ResolutionPolicy::FIXED_WIDTH);
        director->setAnimationInterval(1.0f / 60);
        director->setContentScaleFactor(1);
        scene = engine::Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override { director->reset(); }

    void step(int frames = 1) { director->stepFrames(frames); }
    void stepFor(float seconds) { step(static_cast<int>(seconds * 60 + 0.5f)); }

    // Touches delivered at once, as the director would deliver them at the start of a frame.
    void touchDown(float x, float y, int id = 0) { director->getEventDispatcher()->dispatchTouchBegan(id, {x, y}); }
    void touchMove(float x, float y, int id = 0) { director->getEventDispatcher()->dispatchTouchMoved(id, {x, y}); }
    void touchUp(float x, float y, int id = 0) { director->getEventDispatcher()->dispatchTouchEnded(id, {x, y}); }
    void tap(float x, float y) { touchDown(x, y); touchUp(x, y); }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
};

} // namespace bq::test
