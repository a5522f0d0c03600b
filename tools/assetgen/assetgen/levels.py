"""The 100 levels ("maps.plist") and the level-map layout ("map.xml").

Balancing lives in `design(number)`: one place, one rule per knob, plus `HAND_MADE` for the
levels that teach. Five chapters of 20 levels; inside a chapter the difficulty climbs with a
breather every fifth level and a harder finale. Colour indexes are the pets' (0 pig, 1 panda,
2 dog, 3 squirrel, 4 penguin, 5 frog).

Rules the game relies on:
- a colour target only uses colours below `totalpetcolor` - 1, because the colour booster takes
  the last colour out of play for new pets;
- wheels come one at a time (the game moves only the last obstacle it placed);
- 40 to 65 pets, 4 to 6 colours;
- time levels have colour targets: a score target ends the level as it is met, and the few
  seconds left then cannot buy the 2000 points of bonus a third star needs.

The target sizes of levels 6 to 100 come from `levels_tuned.py` (measured with both player
models of the bot by tools/balance/calibrate.py); design(n) only gives their kinds and limits.
"""
import plistlib

from .levels_tuned import TUNED

SCORE, COLOURS = 0, 1          # "maptype"
TIME, MOVES = 0, 1             # "timetype"
NO_TRAP, LOG, WHEEL = 0, 1, 2  # "traptype"

# Points a player makes per move (or per second) on average, by number of colours in play: fewer
# colours give longer chains (a chain of L pets scores 5 L (L + 1)).
POINTS_PER_MOVE = {4: 120, 5: 100, 6: 90}
POINTS_PER_SECOND = {4: 44, 5: 36, 6: 32}
# Pets of one colour popped per move, on average, by number of colours.
PETS_PER_MOVE_PER_COLOUR = {4: 1.25, 5: 1.0, 6: 0.85}

# The first levels teach: linking three pets, coins and big pets (the second level always
# leaves a bomb where a big pet pops), then the shuffle button.
HAND_MADE = {
    1: dict(kind=SCORE, limit=MOVES, steps=15, colours=4, pets=40, score=500),
    2: dict(kind=SCORE, limit=MOVES, steps=20, colours=4, pets=44, score=1200),
    3: dict(kind=SCORE, limit=MOVES, steps=20, colours=4, pets=46, score=1600),
    4: dict(kind=COLOURS, limit=MOVES, steps=20, colours=4, pets=44, targets=[(0, 14), (1, 14)]),
    5: dict(kind=SCORE, limit=MOVES, steps=22, colours=4, pets=45, score=1800),
    6: dict(kind=COLOURS, limit=TIME, steps=60, colours=4, pets=45, targets=[(0, 20), (2, 20)]),
}


def _round(v, step):
    return int(max(step, round(v / step) * step))


def design(n):
    """The definition of level n (1-based) as a dict of the level file's keys."""
    chapter, pos = (n - 1) // 20, (n - 1) % 20
    breather = pos in (4, 9, 14)
    finale = pos == 19
    # difficulty factor: 0.75 at the start of the game, about 1.45 at the end
    f = 0.75 + 0.15 * chapter + 0.006 * pos
    if breather:
        f -= 0.1
    if finale:
        f += 0.05
    colours = {0: 4 if n < 13 else 5, 1: 5, 2: 5 if pos % 3 else 6, 3: 6 if not breather else 5, 4: 6}[chapter]
    pets = min(65, 40 + chapter * 5 + pos // 4 + (3 if colours == 6 else 0))
    # a repeating pattern of level kinds inside a chapter
    pattern = [(SCORE, MOVES), (COLOURS, MOVES), (SCORE, TIME), (COLOURS, MOVES), (SCORE, MOVES)]
    kind, limit = pattern[pos % 5]
    if finale:
        kind, limit = COLOURS, MOVES
    if n < 6 and limit == TIME:
        limit = MOVES
    # Against the clock the target is pets of given colours: a score target ends the level the
    # moment it is met, so the few seconds left could never buy the bonus a third star needs.
    if limit == TIME:
        kind = COLOURS
    # obstacles: logs from level 8, wheels from the second half of chapter 2
    trap, traps = NO_TRAP, 0
    if n >= 8 and not breather:
        if n >= 30 and pos % 4 == 3:
            trap, traps = WHEEL, 1
        elif pos % 3 == 1:
            trap, traps = LOG, 2 if chapter >= 2 else 1
        elif pos % 3 == 2 and chapter >= 1:
            trap, traps = LOG, 1
    obstacle_factor = 1.0 - 0.05 * traps
    d = dict(kind=kind, limit=limit, colours=colours, pets=pets, trap=trap, traps=traps)
    if limit == MOVES:
        d["steps"] = 30 - min(6, chapter + pos // 10) + (3 if breather else 0)
    else:
        d["steps"] = 90 - chapter * 5 + (10 if breather else 0)
    if kind == SCORE:
        rate = POINTS_PER_MOVE[colours] if limit == MOVES else POINTS_PER_SECOND[colours]
        d["score"] = _round(d["steps"] * rate * f * obstacle_factor, 100)
    else:
        count = 1 if pos % 5 == 1 and chapter == 0 else (3 if finale or (chapter >= 3 and pos % 2) else 2)
        allowed = colours - 1  # colours 0 .. colours - 2
        first = (n * 2 + chapter) % allowed
        picks = [(first + k * 2) % allowed for k in range(count)]
        # three targets on four colours would repeat one: step by one instead
        if len(set(picks)) < count:
            picks = [(first + k) % allowed for k in range(count)]
        per = PETS_PER_MOVE_PER_COLOUR[colours] * d["steps"] * f * obstacle_factor
        per *= {1: 1.2, 2: 0.95, 3: 0.85}[count]
        d["targets"] = [(c, _round(per, 1)) for c in picks]
    return d


def level_dict(n, tuned=True):
    """The level file's keys for level n; tuned=False leaves out the measured targets."""
    d = dict(design(n))
    d.update(HAND_MADE.get(n, {}))
    tuned = TUNED.get(n, {}) if tuned else {}
    if "steps" in tuned:
        d["steps"] = tuned["steps"]
    if d["kind"] == SCORE and "score" in tuned:
        d["score"] = tuned["score"]
    if d["kind"] == COLOURS and "counts" in tuned:
        d["targets"] = [(c, k) for (c, _), k in zip(d["targets"], tuned["counts"])]
    d.setdefault("trap", NO_TRAP)
    d.setdefault("traps", 0)
    steps = d["steps"]
    colours = d["colours"]
    if d["kind"] == SCORE:
        needed = d["score"]
        targets = []
    else:
        targets = d["targets"]
        # for colour levels "neededscore" is only the base of the stars: about what a player scores
        # on the way to the targets, so a win earns at least one star and a good one three
        rate = POINTS_PER_MOVE[colours] if d["limit"] == MOVES else POINTS_PER_SECOND[colours]
        needed = tuned.get("star_base", _round(steps * rate * 0.45, 100))
    out = {
        "maptype": d["kind"],
        "timetype": d["limit"],
        "totalstep": steps,
        "totalpetcolor": colours,
        "totalpet": d["pets"],
        "neededscore": needed,
        "starscore": needed + 2000,
        "totalneededpetcolor": len(targets),
        "trapcount": d["traps"],
        "traptype": d["trap"],
    }
    for i in range(3):
        c, k = targets[i] if i < len(targets) else (0, 0)
        out["petcolor%d" % i] = c
        out["neededcolor%d" % i] = k
    return out


def all_levels(count=100, tuned=True):
    return [level_dict(n, tuned) for n in range(1, count + 1)]


def check_levels(levels):
    """Raises ValueError when a level breaks a rule the game depends on."""
    for n, lv in enumerate(levels, 1):
        if not 4 <= lv["totalpetcolor"] <= 6:
            raise ValueError("level %d: %d colours" % (n, lv["totalpetcolor"]))
        if not 40 <= lv["totalpet"] <= 65:
            raise ValueError("level %d: %d pets" % (n, lv["totalpet"]))
        for i in range(lv["totalneededpetcolor"]):
            if lv["petcolor%d" % i] >= lv["totalpetcolor"] - 1:
                raise ValueError("level %d: target colour %d can be taken out of play" % (n, lv["petcolor%d" % i]))
            if lv["neededcolor%d" % i] <= 0:
                raise ValueError("level %d: empty colour target" % n)
        if lv["traptype"] == WHEEL and lv["trapcount"] != 1:
            raise ValueError("level %d: wheels come one at a time" % n)
        if lv["maptype"] == SCORE and lv["neededscore"] <= 0:
            raise ValueError("level %d: no score target" % n)
        if lv["timetype"] == TIME and lv["maptype"] == SCORE and n > len(HAND_MADE):
            raise ValueError("level %d: a score target against the clock leaves no time for a third star" % n)


def write_maps_plist(path):
    levels = all_levels()
    check_levels(levels)
    doc = {"size": len(levels)}
    for n, lv in enumerate(levels, 1):
        doc["map%d" % n] = lv
    with open(path, "wb") as f:
        plistlib.dump(doc, f, fmt=plistlib.FMT_XML, sort_keys=True)


def write_map_xml(path, nodes, min_gap=230):
    """nodes: list of (x, y) in map points; checks that no two nodes overlap."""
    for i, (x0, y0) in enumerate(nodes):
        if abs(x0) > 768 - 120:
            raise ValueError("node %d leaves the screen" % (i + 1))
        for x1, y1 in nodes[i + 1:]:
            if ((x0 - x1) ** 2 + (y0 - y1) ** 2) ** 0.5 < min_gap:
                raise ValueError("node %d overlaps another" % (i + 1))
    doc = {"totalitem": len(nodes)}
    for k, (x, y) in enumerate(nodes, 1):
        doc["item%d" % k] = {"x": float(x), "y": float(y)}
    with open(path, "wb") as f:
        plistlib.dump(doc, f, fmt=plistlib.FMT_XML, sort_keys=True)
