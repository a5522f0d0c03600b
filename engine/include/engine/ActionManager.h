#pragma once
// Owns the running actions of every node and steps them once per frame.

#include <unordered_map>
#include <vector>

#include "engine/Action.h"

namespace engine {

class ActionManager {
public:
    ~ActionManager();
    // Starts `action` on `target` (retaining it); its first step comes with the next update and
    // consumes no time, so an action begins on the frame after it was run.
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
    bool updating_ = false;
    void compact();
};

} // namespace engine
