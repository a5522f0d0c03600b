// The effects corner of the demo scene: particles, a frame animation, armatures and a sound
// button, from the effects test pictures in tests/fixtures/effects (beside the demo's own set).
// resource-check: other resource set

#include "DemoScene.h"

#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Armature.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace bq::desktop {

using namespace engine;

namespace {

void caption(const DemoArea& area, const std::string& text, float x) {
    Label* label = Label::createWithTTF(text, area.resources + "DejaVuSans-Bold.ttf", 26);
    if (!label) return;
    label->setTextColor({200, 210, 230, 255});
    label->setPosition(x, 28);
    area.stage->addChild(label, 5);
}

} // namespace

void addEffectsDemo(const DemoArea& area) {
    if (!area.stage || area.height < 120) return;
    const std::string effects = area.resources + "../effects/";
    const std::string audio = area.resources + "../audio/";
    const float middle = area.height / 2 + 14;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(effects + "fxtest_sheet.plist");
    ArmatureDataManager::getInstance()->addArmatureFileInfo(effects + "tiny.ExportJson");

    // A fountain of the test burst's sparks, emitting for ever, and the galaxy preset beside it.
    if (ParticleSystemQuad* fountain = ParticleSystemQuad::create(effects + "burst.plist")) {
        fountain->setDuration(ParticleSystem::DURATION_INFINITY);
        fountain->setTotalParticles(60);
        fountain->setEmissionRate(80);
        fountain->setPosition(150, 60);
        area.stage->addChild(fountain, 2);
        caption(area, "particles", 150);
    }
    if (ParticleSystem* galaxy = ParticleGalaxy::createWithTotalParticles(120)) {
        galaxy->setStartSize(36);
        galaxy->setStartSizeVar(10);
        galaxy->setPosition(420, middle);
        area.stage->addChild(galaxy, 2);
        caption(area, "galaxy", 420);
    }

    // A frame animation cycling red, green (twice as long) and blue, for ever.
    if (Sprite* blinker = Sprite::createWithSpriteFrameName("fxtest_red.png")) {
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        Animation* animation = Animation::create(
            {AnimationFrame::create(frames->getSpriteFrameByName("fxtest_red.png"), 1),
             AnimationFrame::create(frames->getSpriteFrameByName("fxtest_green.png"), 2),
             AnimationFrame::create(frames->getSpriteFrameByName("fxtest_blue.png"), 1)},
            0.25f);
        AnimationCache::getInstance()->addAnimation(animation, "demo_blink");
        blinker->setScale(5);
        blinker->setPosition(680, middle);
        area.stage->addChild(blinker, 2);
        blinker->runAction(RepeatForever::create(Animate::create(animation)));
        caption(area, "frames", 680);
    }

    // Two armatures: the pet breathing with its head turning, the bomb's spark circling; a tap
    // on the sound button also makes the pet hop.
    Armature* pet = Armature::create("TinyPet");
    if (pet) {
        pet->setScale(2);
        pet->setPosition(930, middle);
        pet->getAnimation()->play("normal");
        area.stage->addChild(pet, 2);
        caption(area, "armature", 930);
    }
    if (Armature* bomb = Armature::create("TinyBomb")) {
        bomb->setScale(2);
        bomb->setPosition(1140, middle);
        bomb->getAnimation()->play("normal");
        area.stage->addChild(bomb, 2);
    }

    Label* label = Label::createWithTTF("Play sound", area.resources + "DejaVuSans-Bold.ttf", 32);
    if (!label) return;
    label->setTextColor({255, 225, 140, 255});
    RefPtr<Armature> hopper = pet;
    auto* item = MenuItemLabel::create(label, [hopper, audio](Ref*) {
        AudioEngine::play2d(audio + "tone.mp3");
        if (hopper) hopper->getAnimation()->play("selected", 6);
        if (hopper) hopper->runAction(Sequence::create({DelayTime::create(0.6f), CallFunc::create([hopper] {
                                                            hopper->getAnimation()->play("normal", 6);
                                                        })}));
    });
    auto* menu = Menu::create({item});
    menu->setPosition(1330, middle);
    area.stage->addChild(menu, 3);
}

} // namespace bq::desktop
