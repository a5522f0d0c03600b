/*
 * Combines actions: in a row, side by side, a number of times or without end. There are two ways
 * to drive them. step(dt) takes real time and leaves in dt what was not used, so the rest can flow
 * into the next action in the same frame. update(t) takes a fraction of the whole and works out
 * each inner action's share. Inner actions are started and stopped by their container, which also
 * checks target_ after a step, because a step may remove the node.
 */
#include <algorithm>
#include <cmath>

#include "engine/Actions.h"
#include "engine/Node.h"

namespace engine {

namespace {
// A null entry counts as 0, matching init, which leaves nulls out of the list.
float sumOfDurations(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0;
    for (auto* a : actions) total += a ? a->getDuration() : 0;
    return total;
}
}

// --- Sequence -------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createWith<Sequence>([&](Sequence& created) { return created.init(actions); });
}
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    for (auto* a : actions)
        if (a) actions_.emplace_back(a);
    initWithDuration(sumOfDurations(actions));
    return true;
}
// No inner action is started yet. Each one starts when its turn comes, so that it reads the values
// its predecessor left on the node.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}
bool Sequence::step(float& dt) {
    // dt stays untouched, so an enclosing container keeps all of it for its next action.
    if (done_) return true;
    elapsed_ += dt;
    // One call can pass through several actions. With lengths 0.1 and 0.3 and dt = 0.25, the first
    // ends and leaves 0.15, which the second gets at once. No time is lost at the joins, and
    // instant actions between them run in the same frame.
    while (current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_].get();
        if (!currentStarted_) {
            action->startWithTarget(target_);
            currentStarted_ = true;
        }
        if (!action->step(dt)) return false;  // it used all of dt
        action->stop();
        ++current_;
        currentStarted_ = false;
        if (!target_) break;  // a step removed us
    }
    done_ = true;
    return true;
}
void Sequence::update(float t) {
    // Driven by an easing wrapper: bring every step up to the eased moment, in order.
    float when = t * duration_;
    float start = 0;
    for (size_t i = 0; i < actions_.size(); ++i) {
        FiniteTimeAction* action = actions_[i].get();
        float end = start + action->getDuration();
        // Actions before current_ have ended and are only counted for their length.
        if (i >= current_) {
            if (i > current_ || !currentStarted_) {
                current_ = i;
                action->startWithTarget(target_);
                currentStarted_ = true;
            }
            auto* timed = dynamic_cast<ActionInterval*>(action);
            // Example with lengths 1 and 3: t = 0.5 makes when 2, so the first action gets
            // update(1) and is stopped, and the second gets (2 - 1) / 3. An action that is not an
            // interval has no update to call, so it is run through step with no time.
            if (when >= end || !timed) {
                float none = 0;
                if (timed) timed->update(1); else action->step(none);
                action->stop();
                current_ = i + 1;
                currentStarted_ = false;
            } else {
                float span = end - start;
                // An easing may go below 0, which makes when negative during the first action; max
                // holds it at its start. The check on span avoids a division by zero.
                timed->update(span > 0 ? std::max(0.0f, when - start) / span : 1);
                return;
            }
        }
        start = end;
        // If the easing swings back into an action that has already ended, nothing is rewound; the
        // sequence waits until the moment moves forward again.
        if (when < start) return;
    }
}
void Sequence::stop() {
    // Ended actions were stopped when they ended and later ones were never started, so at most one
    // needs stopping.
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    ActionInterval::stop();
}
// Copies the inner actions too, since they hold running state that two sequences could not share.
// The cast is needed because clone is called through the FiniteTimeAction type.
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& a : actions_) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return Sequence::create(copies);
}

// --- Spawn ----------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return createWith<Spawn>([&](Spawn& created) { return created.init(actions); });
}
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (auto* a : actions) {
        if (!a) continue;
        actions_.emplace_back(a);
        // The spawn lasts as long as its longest action: lengths 1 and 4 give 4, not 5.
        longest = std::max(longest, a->getDuration());
    }
    initWithDuration(longest);
    return true;
}
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // finished_ runs parallel to actions_ and is refilled at each start, so the same spawn can run
    // again.
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) a->startWithTarget(target);
}
bool Spawn::step(float& dt) {
    if (done_) return true;
    elapsed_ += dt;
    bool all = true;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        // Each action gets its own copy, because step lowers its argument and the first would
        // otherwise eat the time of the others.
        float mine = dt;
        if (actions_[i]->step(mine)) {
            actions_[i]->stop();
            finished_[i] = true;
        } else {
            all = false;
        }
        if (!target_) break;
    }
    if (!all) {
        dt = 0;
        return false;
    }
    // What is left over counts from the end of the longest action: with lengths 0.2 and 0.5 and
    // 0.6 elapsed, 0.1 goes back to the caller. max keeps rounding from making it negative.
    dt = std::max(0.0f, elapsed_ - duration_);
    done_ = true;
    return true;
}
void Spawn::update(float t) {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        auto* timed = dynamic_cast<ActionInterval*>(actions_[i].get());
        float d = actions_[i]->getDuration();
        // Turns the shared fraction into the action's own. With lengths 1 and 4, t = 0.25 is one
        // second in, so the short action is at 1 and the long one at 0.25.
        float local = d > 0 ? std::min(1.0f, t * duration_ / d) : 1;
        if (timed) timed->update(local);
        else if (t > 0) { float none = 0; actions_[i]->step(none); }
        // A short action is kept running until the whole spawn ends, because an easing may swing
        // back and need to move it backwards again.
        if (local >= 1 && t >= 1) { actions_[i]->stop(); finished_[i] = true; }
    }
}
void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}
Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& a : actions_) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return Spawn::create(copies);
}

// --- Repeat ---------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return createWith<Repeat>([&](Repeat& r) {
        r.inner_ = action;
        // Zero is raised to one, so the inner action runs at least once. A null action gives a
        // length of 0, and step then ends at once.
        r.times_ = std::max(1u, times);
        r.initWithDuration(action ? action->getDuration() * r.times_ : 0);
        return true;
    });
}
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    count_ = 0;
    if (inner_) inner_->startWithTarget(target);
}
bool Repeat::step(float& dt) {
    if (done_) return true;
    if (!inner_) { done_ = true; return true; }
    elapsed_ += dt;
    // Unused time flows into the next round: with an inner length of 0.1, dt = 0.25 finishes two
    // rounds and puts 0.05 into the third. The inner action is restarted only if a round is left,
    // so after the last one it stays stopped.
    while (count_ < times_) {
        if (!inner_->step(dt)) return false;
        inner_->stop();
        if (++count_ < times_ && target_) inner_->startWithTarget(target_);
        if (!target_) break;
    }
    done_ = true;
    return true;
}
void Repeat::update(float t) {
    if (!inner_) return;
    auto* timed = dynamic_cast<ActionInterval*>(inner_.get());
    // The whole part counts finished rounds and the rest is the place in the current one: 4 rounds
    // at t = 0.6 give 2.4, so two are done and the third stands at 0.4.
    float position = t * times_;
    unsigned wanted = std::min(times_, static_cast<unsigned>(position));
    // Rounds that were jumped over are still finished one by one, so a relative inner action adds
    // its full change each time and the next start reads the right values.
    while (count_ < wanted) {
        if (timed) timed->update(1);
        inner_->stop();
        ++count_;
        if (count_ < times_) inner_->startWithTarget(target_);
    }
    if (count_ < times_ && timed) timed->update(position - count_);
}
void Repeat::stop() {
    // Once all rounds are done the inner action has already been stopped.
    if (inner_ && count_ < times_) inner_->stop();
    ActionInterval::stop();
}
Repeat* Repeat::clone() const {
    return Repeat::create(inner_ ? static_cast<FiniteTimeAction*>(inner_->clone()) : nullptr, times_);
}

// --- RepeatForever --------------------------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    return createWith<RepeatForever>([&](RepeatForever& r) {
        r.inner_ = action;
        r.duration_ = kInfiniteDuration;
        return true;
    });
}
void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}
// Never reports an end, so an action placed after it in a Sequence would not get its turn. dt is
// always used up.
bool RepeatForever::step(float& dt) {
    if (!inner_) { dt = 0; return false; }
    // An instant inner action runs once per frame rather than without end.
    for (int guard = 0; guard < 1000; ++guard) {
        if (!inner_->step(dt)) break;
        inner_->stop();
        if (!target_) break;
        inner_->startWithTarget(target_);
        // The inner action is restarted before this check, so it is ready for the next frame.
        // Otherwise leftover time goes into another round at once, which keeps the pace
        // independent of the frame length.
        if (dt <= 0 || inner_->getDuration() <= 0) break;
    }
    dt = 0;
    return false;
}
void RepeatForever::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}
RepeatForever* RepeatForever::clone() const {
    return RepeatForever::create(inner_ ? static_cast<FiniteTimeAction*>(inner_->clone()) : nullptr);
}

} // namespace engine
