// Armature files (JSON): whatever parses builds live armatures that play every movement they
// define for a second of frames, blending from one into the next.
#include "FuzzSupport.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/Scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::setUpHeadlessEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bq::fuzz::Input in(data, size);
    const int blend = in.intIn(-1, 20);
    const std::string json = in.rest();
    auto parsed = engine::ArmatureDataManager::parse(json, "fuzz");
    if (parsed.empty()) return 0;

    std::string path = bq::fuzz::freshDirectory("armature") + "fuzz.ExportJson";
    bq::fuzz::writeFile(path, json);
    auto* manager = engine::ArmatureDataManager::getInstance();
    BQ_FUZZ_CHECK(manager->addArmatureFileInfo(path));
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    for (const auto& data : parsed) {
        engine::Armature* armature = engine::Armature::create(data->name);
        BQ_FUZZ_CHECK(armature != nullptr);
        // A name given twice in the file: the later armature is the one kept, and built.
        const auto kept = manager->getArmatureData(data->name);
        BQ_FUZZ_CHECK(kept != nullptr);
        BQ_FUZZ_CHECK(armature->getBoneCount() == kept->bones.size());
        scene->addChild(armature);
        for (const auto& [name, movement] : data->movements) {
            armature->getAnimation()->play(name, blend);
            for (int frame = 0; frame < 60; frame += 7) {
                armature->update(7.0f / 60);
                armature->getBones();
            }
        }
        for (const auto& bone : data->bones) armature->getBone(bone.name);
        armature->removeFromParent();
    }
    manager->removeArmatureFileInfo(path);
    return 0;
}
