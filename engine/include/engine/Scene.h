#pragma once
// A scene: the root of what the director shows. It fills the window and sits at the origin.

#include "engine/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

} // namespace engine
