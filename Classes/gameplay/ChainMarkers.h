#pragma once
// The chain's markers on the HUD: a focus ring on every pet of the chain being held, a link
// segment between each pet and the one before it, and a coin over every pet from the third on.
// At the release the rings fly to the power meter as energy and the coins to the coin counter.
// This is the only code that knows the HUD tags the markers carry.
//
// Positions count from the chain's head: 0 is the pet taken last, length - 1 the first one.

#include <functional>

#include "engine/Types.h"

namespace engine { class Node; }

class ChainMarkers {
public:
    using Landed = std::function<void(engine::Node* marker)>;

    // The HUD the markers live on; with none, every call does nothing.
    void setHud(engine::Node* hud) { parent = hud; }

    // Shows the ring of position `i` at `at`: played "normal" on the head, "selected" elsewhere.
    void placeRing(int i, engine::Vec2 at);
    // Shows the link from position `i` (at `from`) to position i + 1 (at `to`).
    void placeLink(int i, engine::Vec2 from, engine::Vec2 to);
    // Shows the coin of position `i` (from 2 on: a chain earns a coin from its third pet) at `at`.
    void placeCoin(int i, engine::Vec2 at);

    // Takes away the ring, the link and the coin of position `i`.
    void removeAt(int i);
    // Takes away only the link of position `i` (a pet that pops leaves its ring to fly).
    void removeLink(int i);
    void removeRing(int i);
    // Takes away every marker of the positions 0 .. length - 1.
    void clear(int length);
    bool hasRing(int i) const;

    // Sends the ring of position `i` to `target` (window points) as energy: it waits `delay`
    // seconds, flies for 1 s and calls `landed`. `endsChain` marks the energy whose landing may
    // end a move-limited level (the first or the last pet of a chain, a booster's token).
    // False when the position has no ring.
    bool flyEnergy(int i, bool endsChain, float delay, engine::Vec2 target, Landed landed);
    // Sends the coin of position `i` to `target` after `delay` seconds, flying for 1 s.
    bool flyCoin(int i, float delay, engine::Vec2 target, Landed landed);

    // Whether `marker` is an energy flight sent with `endsChain`.
    static bool endsChain(const engine::Node* marker);
    // Whether such an energy flight is still on its way.
    bool isChainEndInFlight() const;

    // What is on the HUD now, for the bot and the tests: rings, links and coins of positions
    // 0 .. limit - 1.
    int countRings(int limit) const;
    int countLinks(int limit) const;
    int countCoins(int limit) const;

private:
    engine::Node* parent = nullptr;
};
