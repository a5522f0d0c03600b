/*
 * Steps the actions of many nodes once per update, in the order the nodes got their entries. A
 * pass works on a copy of order_ and looks its entry up again around each step, as an action may
 * add, remove or pause others. The remove methods therefore mark actions and leave the sweeping to
 * compact, which waits for the pass to end.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Node.h"

namespace engine {

ActionManager::~ActionManager() = default;

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto [it, inserted] = targets_.try_emplace(target);
    // `paused` counts only for a node without an entry; later actions follow the state the entry
    // already has.
    if (inserted) {
        it->second.paused = paused;
        // A node forgotten and added again during a pass gets a new serial, so the pass does not
        // take it for the entry it was walking.
        it->second.serial = ++nextSerial_;
        order_.push_back({target, it->second.serial});
    }
    // An action added before this frame's update is fresh: its first step gets 0, so it begins at
    // its start. One added during or after the update first steps next frame, with the full dt.
    bool updatedThisFrame = lastUpdateFrame_ == Director::getInstance()->getTotalFrames();
    it->second.actions.push_back({RefPtr<Action>(action), !updatedThisFrame, false});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& [target, entry] : targets_) {
        for (auto& running : entry.actions) {
            if (running.action.get() == action && !running.removed) {
                running.removed = true;
                action->stop();
                // This may erase the entry both loops are walking, hence the return straight
                // after.
                compact();
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (auto& running : it->second.actions) {
        if (!running.removed && running.action->getTag() == tag) {
            running.removed = true;
            running.action->stop();
            break;
        }
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (auto& running : it->second.actions) {
        if (!running.removed) {
            running.removed = true;
            running.action->stop();
        }
    }
    compact();
}

void ActionManager::forgetTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    // Taken out of the map before the actions stop, in case stopping one adds another.
    std::vector<Running> actions = std::move(it->second.actions);
    targets_.erase(it);
    eraseFromOrder(target);
    for (auto& running : actions)
        if (!running.removed) running.action->stop();
}

void ActionManager::removeAllActions() {
    // No frame has this number, so actions added later in this frame count as fresh.
    lastUpdateFrame_ = UINT64_MAX;
    for (auto& [target, entry] : targets_)
        for (auto& running : entry.actions) running.removed = true;
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (const auto& running : it->second.actions)
        if (!running.removed && running.action->getTag() == tag) return running.action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return 0;
    return std::count_if(it->second.actions.begin(), it->second.actions.end(),
                         [](const Running& r) { return !r.removed; });
}

// Pausing a node that has no entry is not remembered.
void ActionManager::pauseTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = false;
}

void ActionManager::compact() {
    // A pass holds indices into these lists, so nothing may shift until it ends; update calls this
    // again then.
    if (updating_) return;
    for (auto it = targets_.begin(); it != targets_.end();) {
        auto& list = it->second.actions;
        list.erase(std::remove_if(list.begin(), list.end(), [](const Running& r) { return r.removed; }),
                   list.end());
        if (list.empty()) {
            eraseFromOrder(it->first);
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
}

void ActionManager::eraseFromOrder(const Node* target) {
    // The node must be present, as erasing end() is undefined. Entries join and leave targets_ and
    // order_ together, which keeps this true.
    order_.erase(std::find_if(order_.begin(), order_.end(), [target](const PassTarget& t) { return t.target == target; }));
}

ActionManager::TargetEntry* ActionManager::entryInPass(const PassTarget& target) {
    auto it = targets_.find(target.target);
    return it != targets_.end() && it->second.serial == target.serial ? &it->second : nullptr;
}

void ActionManager::update(float dt) {
    updating_ = true;
    lastUpdateFrame_ = Director::getInstance()->getTotalFrames();
    // Targets and actions added while stepping wait for the next frame.
    pass_.assign(order_.begin(), order_.end());
    for (const PassTarget& target : pass_) {
        TargetEntry* entry = entryInPass(target);
        if (!entry || entry->paused) continue;
        // Keep the target alive while its actions run: one may remove it from the scene.
        RefPtr<Node> keep(const_cast<Node*>(target.target));
        size_t count = entry->actions.size();
        for (size_t i = 0; i < count; ++i) {
            entry = entryInPass(target);
            if (!entry || entry->paused) break;
            Running& running = entry->actions[i];
            if (running.removed) continue;
            RefPtr<Action> action = running.action;
            float step = running.fresh ? 0 : dt;
            running.fresh = false;
            if (action->step(step)) {
                // Looked up again, because the step may have dropped the entry or made its list
                // reallocate. An action already marked as removed is left alone.
                entry = entryInPass(target);
                if (entry && !entry->actions[i].removed) {
                    entry->actions[i].removed = true;
                    action->stop();
                }
            }
        }
    }
    updating_ = false;
    // Must follow the reset of updating_, or compact would return at once.
    compact();
}

} // namespace engine
