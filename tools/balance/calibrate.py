#!/usr/bin/env python3
"""Measures the targets of the levels: both player models play every level against a target they
cannot reach, and the counters at each move tell where any target would have been met.

    tools/balance/calibrate.py [--host build/release/desktop/bramblequox] [--seeds 16]
                               [--levels 6-100] [--jobs 4] [--samples FILE] [--from-samples FILE]

For each level the limit (moves or seconds) and the kind of target stay as the design
(tools/assetgen/assetgen/levels.py) has them; the script picks the target so that the casual
player wins about the share `wanted(n)` of its runs, then raises it where the expert would meet a
time level's target with more than half the time left, lowers it where the expert would never
win, and puts the star base of colour levels where the expert's best run scores three stars.
Writes tools/assetgen/assetgen/levels_tuned.py; regenerate the pack with
`ASSETGEN_ONLY=levels tools/assetgen/generate` and check with balance_report.py.
"""
import argparse
import os
import plistlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tools", "assetgen"))
from assetgen import levels as design  # noqa: E402

SAMPLE = re.compile(r"sample level (\d+) seed (-?\d+) frame (\d+) moves (-?\d+) time (-?\d+) score (\d+) colours (\d+) (\d+) (\d+)")
HEADROOM = 5          # moves or seconds past the limit, so the counters at the limit are sampled
UNREACHABLE_SCORE = 10 ** 7
UNREACHABLE_COUNT = 9999
BONUS_BASE, BONUS_PER_MOVE = 380, 143  # what the expert's score passes a score target by, when won
STAR_MARGIN = 500


def wanted(n):
    """The casual player's win share the design asks of level n: from about 95 % at the start of
    the game to about 40 % in the last chapter, falling through each chapter, a breather every
    fifth level, a gentle first level of a chapter and a harder finale."""
    chapter, pos = (n - 1) // 20, (n - 1) % 20
    base = (0.93, 0.75, 0.66, 0.54, 0.38)[chapter]
    w = base + 0.06 - 0.006 * pos
    if pos in (4, 9, 14):
        w += 0.22
    if pos == 0 and chapter:
        w += 0.20  # a new chapter opens gently
    if pos == 19:
        w -= 0.05
    return max(0.25, min(0.97, w))


def calibration_pack(resources, out):
    """A pack that is `resources` but for maps.plist: every level's target out of reach and its
    limit a little longer than designed."""
    for entry in os.listdir(resources):
        if entry != "hd":
            os.symlink(os.path.join(resources, entry), os.path.join(out, entry))
    os.mkdir(os.path.join(out, "hd"))
    for entry in os.listdir(os.path.join(resources, "hd")):
        if entry != "maps.plist":
            os.symlink(os.path.join(resources, "hd", entry), os.path.join(out, "hd", entry))
    doc = {"size": 100}
    for n, lv in enumerate(design.all_levels(tuned=False), 1):
        lv = dict(lv)
        lv["totalstep"] += HEADROOM
        if lv["maptype"] == design.SCORE:
            lv["neededscore"] = UNREACHABLE_SCORE
        else:
            for i in range(lv["totalneededpetcolor"]):
                lv["neededcolor%d" % i] = UNREACHABLE_COUNT
        doc["map%d" % n] = lv
    with open(os.path.join(out, "hd", "maps.plist"), "wb") as f:
        plistlib.dump(doc, f, fmt=plistlib.FMT_XML, sort_keys=True)


def play(host, pack, levels, seeds, model, jobs):
    """The sample lines of `model` over `levels` ("6-100" or "12"), by level."""
    with tempfile.TemporaryDirectory(prefix="bq-calibrate-") as data:
        cmd = [host, "--headless", "--autoplay", levels, "--runs", str(seeds), "--bot", model, "--samples",
               "--jobs", str(jobs), "--resources", pack, "--data-dir", data]
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=7200).stdout
    per = {}
    for m in SAMPLE.finditer(out):
        per.setdefault(int(m.group(1)), []).append(m.groups())
    return model, per


def series(lines, lv, limit):
    """seed -> [(used, progress, score)] in order; progress is the score, or the fewest pets of
    the target colours. `limit`: the level's limit in the pack the samples were played with."""
    runs = {}
    for level, seed, frame, moves, time, score, c0, c1, c2 in lines:
        left = int(moves) if lv["timetype"] == design.MOVES else int(time)
        counts = [int(c0), int(c1), int(c2)][:lv["totalneededpetcolor"]]
        progress = int(score) if lv["maptype"] == design.SCORE else min(counts)
        runs.setdefault(int(seed), []).append((limit - left, progress, int(score)))
    return runs


def best_within(run, used):
    return max((p for u, p, _ in run if u <= used), default=0)


def reached_at(run, target):
    """(used, score) at the first sample that meets `target`; None when never."""
    for u, p, s in run:
        if p >= target:
            return u, s
    return None


def tune_level(n, lv, casual, expert, played_limit):
    limit = lv["totalstep"]
    timed = lv["timetype"] == design.TIME
    note = []

    def casual_target(limit):
        c = sorted((best_within(r, limit) for r in casual.values()), reverse=True)
        k = max(1, round(wanted(n) * len(c)))
        return c[k - 1] if c else 0

    def best_excess(t, limit):
        """What the expert's best run would pass `t` by, the bonus of its moves left included
        (about 380 points and 143 a move over the expert's won runs on score levels)."""
        out = []
        for r in expert.values():
            hit = reached_at(r, t)
            if hit and hit[0] <= limit:
                out.append(hit[1] - t + BONUS_PER_MOVE * (limit - hit[0]) + BONUS_BASE)
        return max(out, default=0)

    target = casual_target(limit)
    if lv["maptype"] == design.SCORE and expert:
        # Three stars want target + 2000: where the expert's best run would fall short, a move or
        # a few more (the target measured again for them), else a lower target.
        # A safe margin where a few moves give it, a thinner one otherwise.
        found = False
        for margin in (STAR_MARGIN, STAR_MARGIN // 2):
            for extra in range(0, played_limit - lv["totalstep"] + 1):
                t = casual_target(lv["totalstep"] + extra)
                if best_excess(t, lv["totalstep"] + extra) >= 2000 + margin:
                    limit, target, found = lv["totalstep"] + extra, t, True
                    if extra:
                        note.append(f"{extra} more move{'s' if extra > 1 else ''} for three stars")
                    break
            if found:
                break
        if not found:
            limit = played_limit
            target = casual_target(limit)
            while target > 10 and best_excess(target, limit) < 2000 + STAR_MARGIN // 2:
                target -= 10
            note.append(f"{limit - lv['totalstep']} more moves and a lower target for three stars")
    c = sorted((best_within(r, limit) for r in casual.values()), reverse=True)
    e = sorted((best_within(r, limit) for r in expert.values()), reverse=True)
    if timed and expert:
        # Time must matter: the expert's median time left at the target at most half the limit.
        half = sorted(best_within(r, limit / 2) for r in expert.values())
        at_half = statistics.median(half)
        if target <= at_half:
            target = int(at_half) + 1
            note.append("raised for the clock")
    if e and target > e[0]:
        target = e[0]
        note.append("lowered to the expert's best")
    step = 10 if lv["maptype"] == design.SCORE else 1
    target = max(step, (target // step) * step)
    out = {}
    if limit != lv["totalstep"]:
        out["steps"] = limit
    if lv["maptype"] == design.SCORE:
        out["score"] = target
    else:
        out["counts"] = [target] * lv["totalneededpetcolor"]
        casual_scores = [x[1] for x in (reached_at(r, target) for r in casual.values()) if x]
        expert_scores = [x[1] for x in (reached_at(r, target) for r in expert.values()) if x]
        base = statistics.median(casual_scores) if casual_scores else 500
        if expert_scores:
            base = min(base, max(expert_scores) - 2000)
        out["star_base"] = max(100, int(base // 100) * 100)
    share = sum(v >= target for v in c) / max(1, len(c))
    exp_share = sum(v >= target for v in e) / max(1, len(e))
    print(f"level {n:3d}: wanted {wanted(n):.0%} casual {share:.0%} expert {exp_share:.0%} -> {out} {' '.join(note)}")
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--host", default=os.path.join(REPO, "build/release/desktop/bramblequox"))
    ap.add_argument("--resources", default=os.path.join(REPO, "Resources"))
    ap.add_argument("--seeds", type=int, default=16)
    ap.add_argument("--levels", default="6-100")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--samples", default="", help="keep the sample lines (model, limit played, sample) in this file")
    ap.add_argument("--from-samples", default="", help="tune from a file of sample lines instead of playing")
    ap.add_argument("--out", default=os.path.join(REPO, "tools", "assetgen", "assetgen", "levels_tuned.py"))
    args = ap.parse_args()
    a, _, b = args.levels.partition("-")
    numbers = list(range(int(a), int(b or a) + 1))
    table = design.all_levels(tuned=False)
    lines = {"casual": {}, "expert": {}}
    # The limit each level had in the pack its samples were played with.
    played_limit = {n: table[n - 1]["totalstep"] + HEADROOM for n in numbers}
    if args.from_samples:
        with open(args.from_samples) as f:
            for row in f:
                model, limit, rest = row.split(" ", 2)
                m = SAMPLE.match(rest)
                if m:
                    lines[model].setdefault(int(m.group(1)), []).append(m.groups())
                    played_limit[int(m.group(1))] = int(limit)
    else:
        pack = tempfile.mkdtemp(prefix="bq-calibration-pack-")
        try:
            calibration_pack(args.resources, pack)
            # One host per model spreads its runs over --jobs worker processes.
            for model in lines:
                print(f"{model}: playing levels {args.levels}", file=sys.stderr, flush=True)
                lines[model] = play(args.host, pack, args.levels, args.seeds, model, args.jobs)[1]
        finally:
            shutil.rmtree(pack)
        if args.samples:
            with open(args.samples, "w") as f:
                for model, per in lines.items():
                    for n in sorted(per):
                        for g in per[n]:
                            f.write(f"{model} {played_limit[n]} sample level {g[0]} seed {g[1]} frame {g[2]} moves {g[3]} time {g[4]} "
                                    f"score {g[5]} colours {g[6]} {g[7]} {g[8]}\n")
    tuned = {}
    for n in numbers:
        lv = table[n - 1]
        if played_limit[n] < lv["totalstep"]:
            sys.exit(f"level {n}: its samples were played with a limit of {played_limit[n]}, "
                     f"short of the level's {lv['totalstep']}: play it again")
        tuned[n] = tune_level(n, lv, series(lines["casual"].get(n, []), lv, played_limit[n]),
                              series(lines["expert"].get(n, []), lv, played_limit[n]), played_limit[n])
    with open(args.out, "w") as f:
        f.write('"""Targets measured for the levels by tools/balance/calibrate.py (written by it; do not edit).\n\n'
                'TUNED[n] holds, for level n, "score" (a score target) or "counts" (one count per colour target,\n'
                'in the order design(n) picks the colours), for colour levels "star_base" (the score a win\n'
                'starts its stars from), and "steps" where the limit differs from design(n)\'s. Levels missing\n'
                'here keep the targets of design(n).\n"""\n')
        f.write("TUNED = {\n")
        for n in sorted(tuned):
            f.write(f"    {n}: {tuned[n]!r},\n")
        f.write("}\n")
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
