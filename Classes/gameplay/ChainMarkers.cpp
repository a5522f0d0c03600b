/*
 * Keeps the chain's markers as children of the HUD and finds them again by tag alone: a marker's
 * tag is the base of its kind plus its position in the chain, and no pointer to it is stored. The
 * place calls create a marker when its tag is not found and otherwise just move it, so they can
 * run every frame. Sending a marker off gives it a flight tag, so the calls that take a position
 * no longer find it and the landing callback has to remove it.
 */
#include "gameplay/ChainMarkers.h"

#include <cmath>

#include "Lib/AnimatePacker.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Armature.h"
#include "engine/Sprite.h"
#include "gameplay/HudTags.h"

using namespace engine;

namespace {

// Held chain: position i carries base + i. A board holds about 65 pets of four colours or more,
// so no chain comes near the 55 positions before a coin's tag would meet the length label's.
constexpr int kRingTagBase = kChainMarkerTagFirst;
// Each kind has a block of 100 tags, so ring 5, link 5 and coin 5 are first + 5, first + 105 and
// first + 205.
constexpr int kLinkTagBase = kChainMarkerTagFirst + 100;
constexpr int kCoinTagBase = kChainMarkerTagFirst + 200;
static_assert(kCoinTagBase < kChainLengthLabelTag);
// Markers on their way to the meters.
constexpr int kEnergyFlightTag = kChainMarkerTagFirst + 300;
// Several markers in flight may share one of these tags, so a flight tag tells the kind of flight
// and not which marker it is.
constexpr int kChainEndFlightTag = kChainMarkerTagFirst + 301;
constexpr int kCoinFlightTag = kChainMarkerTagFirst + 302;
static_assert(kCoinFlightTag <= kChainMarkerTagLast);

// Where markers overlap, coins lie over rings and rings over links.
constexpr int kLinkZ = 1000;
constexpr int kRingZ = 1001;
constexpr int kCoinZ = 1002;

// Markers in flight are not counted, because their tags lie outside the position blocks.
int countTags(const Node* parent, int base, int limit) {
    int count = 0;
    if (parent)
        for (int i = 0; i < limit; ++i) count += parent->getChildByTag(base + i) != nullptr;
    return count;
}

// The callback is the last step of the sequence, so it gets the marker once it has reached the
// target. Nothing here removes the marker.
void fly(Node* marker, float delay, Vec2 target, ChainMarkers::Landed landed) {
    marker->runAction(Sequence::create({DelayTime::create(delay), EaseSineOut::create(MoveTo::create(1, target)),
                                        CallFunc::create([marker, landed = std::move(landed)] { landed(marker); })}));
}

} // namespace

void ChainMarkers::placeRing(int i, Vec2 at) {
    if (!parent) return;
    auto* ring = dynamic_cast<Armature*>(parent->getChildByTag(kRingTagBase + i));
    if (!ring && (ring = Armature::create("FocusAnim"))) {
        ring->getAnimation()->play("selected");
        parent->addChild(ring, kRingZ, kRingTagBase + i);
    }
    if (!ring) return;
    if (i == 0) {
        // Switching only while "selected" is current keeps repeated calls for the head from
        // playing "normal" again every frame. It also covers a ring just created, which starts on
        // "selected".
        if (ring->getAnimation()->getCurrentMovementID() == "selected") ring->getAnimation()->play("normal");
    } else {
        ring->getAnimation()->play("selected");
    }
    ring->setPosition(at);
}

void ChainMarkers::placeLink(int i, Vec2 from, Vec2 to) {
    if (!parent) return;
    auto* link = dynamic_cast<Armature*>(parent->getChildByTag(kLinkTagBase + i));
    if (!link && (link = Armature::create("LineAnim"))) {
        link->setAnchorPoint({0.5f, 0.5f});
        link->getAnimation()->play("normal");
        parent->addChild(link, kLinkZ, kLinkTagBase + i);
    }
    if (!link) return;
    Vec2 delta = to - from;
    float width = link->getContentSize().width;
    // The 30 extra units carry the segment 15 past each end: pets 90 apart and artwork 60 wide
    // give a scale of 2. A width of 0 would divide by zero, so the scale then stays as it was.
    if (width > 0) link->setScaleX((from.distance(to) + 30) / width);
    // The midpoint fits the centre anchor set at creation; with another anchor, scaling and
    // turning would pull the segment off the two pets.
    link->setPosition((from + to) * 0.5f);
    // Degrees from 180 / 3.14, not pi: the segments have always been turned by this factor.
    link->setRotation(-(std::atan2(delta.y, delta.x) * 180 / 3.14f));
}

void ChainMarkers::placeCoin(int i, Vec2 at) {
    if (!parent) return;
    Node* coin = parent->getChildByTag(kCoinTagBase + i);
    if (!coin) {
        Sprite* sprite = Sprite::createWithSpriteFrameName("coin_anim_0.png");
        if (!sprite) return;
        // Without the animation the coin still appears, as a still frame.
        if (FiniteTimeAction* animate = AnimatePacker::getInstance()->getAnimate("anim_coin"))
            sprite->runAction(RepeatForever::create(animate));
        sprite->setOpacity(170);
        parent->addChild(sprite, kCoinZ, kCoinTagBase + i);
        coin = sprite;
    }
    coin->setPosition(at);
}

void ChainMarkers::removeAt(int i) {
    if (!parent) return;
    parent->removeChildByTag(kCoinTagBase + i);
    parent->removeChildByTag(kRingTagBase + i);
    parent->removeChildByTag(kLinkTagBase + i);
}

void ChainMarkers::removeLink(int i) {
    if (parent) parent->removeChildByTag(kLinkTagBase + i);
}

void ChainMarkers::removeRing(int i) {
    if (parent) parent->removeChildByTag(kRingTagBase + i);
}

// Flights already sent survive this, since their tags belong to no position any more.
void ChainMarkers::clear(int length) {
    for (int i = 0; i < length; ++i) removeAt(i);
}

bool ChainMarkers::hasRing(int i) const { return parent && parent->getChildByTag(kRingTagBase + i); }

bool ChainMarkers::flyEnergy(int i, bool chainEnd, float delay, Vec2 target, Landed landed) {
    Node* ring = parent ? parent->getChildByTag(kRingTagBase + i) : nullptr;
    if (!ring) return false;
    // The new tag frees the position: the next chain gets a fresh ring there while this one is
    // still flying.
    ring->setTag(chainEnd ? kChainEndFlightTag : kEnergyFlightTag);
    fly(ring, delay, target, std::move(landed));
    return true;
}

bool ChainMarkers::flyCoin(int i, float delay, Vec2 target, Landed landed) {
    Node* coin = parent ? parent->getChildByTag(kCoinTagBase + i) : nullptr;
    if (!coin) return false;
    coin->setTag(kCoinFlightTag);
    fly(coin, delay, target, std::move(landed));
    return true;
}

bool ChainMarkers::endsChain(const Node* marker) { return marker && marker->getTag() == kChainEndFlightTag; }

bool ChainMarkers::isChainEndInFlight() const { return parent && parent->getChildByTag(kChainEndFlightTag); }

int ChainMarkers::countRings(int limit) const { return countTags(parent, kRingTagBase, limit); }
int ChainMarkers::countLinks(int limit) const { return countTags(parent, kLinkTagBase, limit); }
int ChainMarkers::countCoins(int limit) const { return countTags(parent, kCoinTagBase, limit); }
