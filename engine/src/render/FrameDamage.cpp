#include "render/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr uint64_t kPrime = 0x100000001b3ull;

// One step of a signature: a one-to-one map of `value` for any `word`, and a different result
// for every other `word` from the same `value`.
uint64_t fold(uint64_t value, uint64_t word) { return (value ^ word) * kPrime; }

bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

} // namespace

Signature& Signature::add(const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (; count >= 8; p += 8, count -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        value_ = fold(value_, word);
    }
    if (count > 0) {
        uint64_t word = 0;
        std::memcpy(&word, p, count);
        value_ = fold(value_, word ^ (uint64_t(count) << 56));  // the tail's length told apart
    }
    return *this;
}

Signature& Signature::add(uint64_t value) {
    value_ = fold(value_, value);
    return *this;
}

void FrameDamage::begin(int width, int height, uint64_t clearSignature) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        columns_ = (width + kTile - 1) / kTile;
        rows_ = (height + kTile - 1) / kTile;
        previousValid_ = false;
    }
    current_.assign(size_t(columns_) * size_t(rows_), clearSignature);
}

void FrameDamage::add(float left, float top, float right, float bottom, uint64_t signature) {
    if (current_.empty()) return;
    int firstColumn = 0, lastColumn = columns_ - 1, firstRow = 0, lastRow = rows_ - 1;
    if (std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom)) {
        if (right < 0 || bottom < 0 || left >= float(width_) || top >= float(height_) || right < left || bottom < top)
            return;
        firstColumn = int(std::max(left, 0.f)) / kTile;
        lastColumn = int(std::min(right, float(width_ - 1))) / kTile;
        firstRow = int(std::max(top, 0.f)) / kTile;
        lastRow = int(std::min(bottom, float(height_ - 1))) / kTile;
    }
    // else: a box that cannot be placed is taken to reach everywhere.
    for (int row = firstRow; row <= lastRow; ++row) {
        uint64_t* tile = &current_[size_t(row) * size_t(columns_) + size_t(firstColumn)];
        for (int column = firstColumn; column <= lastColumn; ++column, ++tile) *tile = fold(*tile, signature);
    }
}

const std::vector<PixelRect>& FrameDamage::finish() {
    rects_.clear();
    const bool everywhere = !previousValid_ || previous_.size() != current_.size();
    auto changed = [&](int row, int column) {
        const size_t i = size_t(row) * size_t(columns_) + size_t(column);
        return everywhere || current_[i] != previous_[i];
    };
    // Runs of changed tiles along each row of tiles; a run under one of the same columns on the
    // row above makes that rectangle taller instead of starting one.
    std::vector<Run>& above = runsAbove_;
    std::vector<Run>& here = runsHere_;
    above.clear();
    uint64_t redrawn = 0;
    for (int row = 0; row < rows_; ++row) {
        here.clear();
        const int top = row * kTile, high = std::min(kTile, height_ - top);
        for (int column = 0; column < columns_;) {
            if (!changed(row, column)) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns_ && changed(row, column)) ++column;
            const int last = column - 1;
            auto same = std::find_if(above.begin(), above.end(), [&](const Run& r) { return r.first == first && r.last == last; });
            size_t rect;
            if (same != above.end()) {
                rect = same->rect;
                rects_[rect].h += high;
            } else {
                rect = rects_.size();
                const int x = first * kTile;
                rects_.push_back({x, top, std::min(width_, (last + 1) * kTile) - x, high});
            }
            here.push_back({first, last, rect});
        }
        std::swap(above, here);
    }
    joinCheapRectangles();
    for (const PixelRect& r : rects_) redrawn += area(r);
    const uint64_t all = uint64_t(width_) * uint64_t(height_);
    redrawnShare_ = all ? double(redrawn) / double(all) : 0;
    std::swap(previous_, current_);
    previousValid_ = true;
    return rects_;
}

// Joins, cheapest first, two rectangles into the one around them while that adds fewer pixels
// than a rectangle costs. The rectangle around two may reach into others: they join it too (and
// their pixels count as already redrawn), so that none overlaps another.
void FrameDamage::joinCheapRectangles() {
    if (rects_.size() < 2 || rects_.size() > kMostJoined) return;
    for (;;) {
        // A join is worth it when it adds fewer pixels than a rectangle costs, or (with a cost
        // of 0) none at all; of those, the one adding fewest.
        uint64_t cheapest = rectangleCost_;
        bool found = false;
        PixelRect best;
        for (size_t i = 0; i < rects_.size(); ++i) {
            for (size_t j = i + 1; j < rects_.size(); ++j) {
                PixelRect joined = around(rects_[i], rects_[j]);
                joined_.assign(rects_.size(), false);
                joined_[i] = joined_[j] = true;
                uint64_t covered = area(rects_[i]) + area(rects_[j]);
                for (size_t k = 0; k < rects_.size(); ++k) {
                    if (joined_[k] || !overlap(joined, rects_[k])) continue;
                    joined = around(joined, rects_[k]);
                    joined_[k] = true;
                    covered += area(rects_[k]);
                    k = size_t(-1);  // grown: every other rectangle is looked at again
                }
                const uint64_t added = area(joined) - covered;
                if (added < cheapest || (!found && added == 0)) {
                    cheapest = added;
                    found = true;
                    best = joined;
                    bestJoined_ = joined_;
                }
            }
        }
        if (!found) return;
        size_t kept = 0;
        for (size_t k = 0; k < rects_.size(); ++k)
            if (!bestJoined_[k]) rects_[kept++] = rects_[k];
        rects_.resize(kept);
        rects_.push_back(best);
    }
}

} // namespace engine
