#pragma once
// Owns the running actions of every node and steps them once per frame.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Action.h"

namespace engine {

class ActionManager {
public:
    ~ActionManager();
    // Starts `action` on `target` (retaining it). It makes progress from the frame after the one
    // it was run in: run before this frame's update (input, between frames), its first step
    // consumes no time; run during or after the update, it first steps in the next frame.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Running {
        RefPtr<Action> action;
        bool fresh = true;     // not stepped yet
        bool removed = false;
    };
    struct TargetEntry {
        std::vector<Running> actions;
        bool paused = false;
    };
    std::unordered_map<const Node*, TargetEntry> targets_;
    std::vector<const Node*> order_;  // targets in the order they first got an action
    std::vector<const Node*> pass_;   // this update's copy of order_; its storage is reused
    bool updating_ = false;
    uint64_t lastUpdateFrame_ = UINT64_MAX;
    void compact();
};

} // namespace engine
