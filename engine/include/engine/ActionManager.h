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
    // A node going away: its actions stop and its entry goes at once, also while actions are
    // being stepped, so a node made later at the same address starts afresh (its actions queue
    // behind the others, unpaused, from the next frame) whatever the allocator hands out.
    void forgetTarget(Node* target);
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
        uint64_t serial = 0;  // tells this entry from one of an earlier node at the same address
    };
    struct PassTarget {
        const Node* target;
        uint64_t serial;
    };
    std::unordered_map<const Node*, TargetEntry> targets_;
    std::vector<PassTarget> order_;  // targets in the order they first got an action
    std::vector<PassTarget> pass_;   // this update's copy of order_; its storage is reused
    void eraseFromOrder(const Node* target);
    uint64_t nextSerial_ = 0;
    // The entry of `target` if it is the one the pass started with.
    TargetEntry* entryInPass(const PassTarget& target);
    bool updating_ = false;
    uint64_t lastUpdateFrame_ = UINT64_MAX;
    void compact();
};

} // namespace engine
