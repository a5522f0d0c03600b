#!/usr/bin/env python3
"""Runs both player models of the bot over the levels with several seeds and reports how hard
each level is.

    tools/balance/balance_report.py [--host build/release/desktop/bramblequox] [--seeds 16]
                                    [--levels 1-100] [--models expert,casual] [--jobs 4]
                                    [--resources DIR] [--out docs/balance] [--raw FILE]

Each model plays every level headless with simulated time (`bramblequox --autoplay ... --runs S
--bot MODEL`). When the host can spread runs over worker processes itself (`--jobs` in its
--help), one host per model does so; otherwise the script runs up to --jobs hosts at once, a
level each. Writes <out>.md (per chapter and per level for both models: win rate, stars, share
of runs with 3 stars, median moves or seconds left when the target was reached, and the balance
targets checked) and <out>.png (win rate of both models by level, and their mean stars).
--raw keeps every run as JSON, and --from-raw reports from such a file without playing.
Exits 1 when some level was never won by the expert.
"""
import argparse
import concurrent.futures
import json
import os
import plistlib
import re
import statistics
import struct
import subprocess
import sys
import tempfile
import zlib

LINE = re.compile(r"level\s+(\d+)\s+seed\s+(-?\d+)\s+(won|lost)\s+score\s+(\d+)\s+stars\s+(\d)\s+"
                  r"(moves left|time left)\s+(-?\d+)\s+continues\s+(\d+)\s+frames\s+(\d+)")
MODELS = ("expert", "casual")
COLOURS = {"expert": (40, 110, 210), "casual": (235, 120, 20)}


def parse_runs(text):
    runs = []
    for m in LINE.finditer(text):
        runs.append({"level": int(m.group(1)), "seed": int(m.group(2)), "won": m.group(3) == "won",
                     "score": int(m.group(4)), "stars": int(m.group(5)), "limit": m.group(6),
                     "left": int(m.group(7)), "continues": int(m.group(8)), "frames": int(m.group(9))})
    return runs


def host_command(host, levels, seeds, model, resources, data):
    cmd = [host, "--headless", "--autoplay", levels, "--runs", str(seeds), "--bot", model, "--data-dir", data]
    if resources:
        cmd += ["--resources", resources]
    return cmd


def play_level(host, level, seeds, model, resources):
    with tempfile.TemporaryDirectory(prefix="bq-balance-") as data:
        cmd = host_command(host, str(level), seeds, model, resources, data)
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=3600).stdout
    return model, level, parse_runs(out)


def play_all_in_host(host, levels, seeds, model, resources, jobs):
    with tempfile.TemporaryDirectory(prefix="bq-balance-") as data:
        cmd = host_command(host, levels, seeds, model, resources, data) + ["--jobs", str(jobs)]
        proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True)
        runs = []
        for line in proc.stdout:
            got = parse_runs(line)
            runs += got
            if got:
                print(f"\r{model}: {len(runs)} runs played", end="", file=sys.stderr, flush=True)
        proc.wait()
    print(file=sys.stderr)
    return runs


def host_has_jobs(host):
    try:
        text = subprocess.run([host, "--help"], capture_output=True, text=True, timeout=60).stdout
    except OSError:
        return False
    return "--jobs" in text


def png(path, width, height, pixels):
    """Writes an RGB image (pixels: bytearray of width*height*3)."""
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = bytearray([255] * width * height * 3)

    def put(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 3
            self.px[i:i + 3] = bytes(c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c, thick=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for k in range(steps + 1):
            x = round(x0 + (x1 - x0) * k / steps)
            y = round(y0 + (y1 - y0) * k / steps)
            self.rect(x - thick // 2, y - thick // 2, x - thick // 2 + thick, y - thick // 2 + thick, c)


def chart(path, rows, models):
    """Two panels over the levels, chapters shaded: win rate of each model (lines; grey rules at
    0, 25, 50, 75 and 100 %, orange ones at the casual player's 15, 30, 50 and 85 % marks), then
    the mean stars of each model (dots; rules at 0 to 3 stars)."""
    step, left, top, win_h, gap, star_h = 10, 40, 20, 300, 40, 120
    width = left + len(rows) * step + 20
    height = top + win_h + gap + star_h + 30
    cv = Canvas(width, height)
    for panel_top, panel_h in ((top, win_h), (top + win_h + gap, star_h)):
        for chapter in range(0, len(rows), 20):
            if (chapter // 20) % 2:
                cv.rect(left + chapter * step, panel_top, left + min(len(rows), chapter + 20) * step, panel_top + panel_h, (238, 238, 248))
        ticks = (0, 0.25, 0.5, 0.75, 1) if panel_h == win_h else (0, 1 / 3, 2 / 3, 1)
        for frac in ticks:
            y = panel_top + int(panel_h * (1 - frac))
            cv.rect(left - 6, y, width - 20, y + 1, (205, 205, 205))
    base = top + win_h
    # The casual player's bands: at least 85 % in chapter 1, 30 to 50 % in chapter 5, 15 % floor.
    for frac in (0.85, 0.5, 0.3, 0.15):
        y = base - int(win_h * frac)
        cv.rect(left, y, width - 20, y + 1, (250, 190, 140))
    for model in models:
        points = [(left + i * step + step // 2, base - int(win_h * row[model]["win"])) for i, row in enumerate(rows)]
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            cv.line(x0, y0, x1, y1, COLOURS[model], 2)
        for x, y in points:
            cv.rect(x - 2, y - 2, x + 3, y + 3, COLOURS[model])
    stars_base = top + win_h + gap + star_h
    for model in models:
        for i, row in enumerate(rows):
            x = left + i * step + step // 2 + (-2 if model == "expert" else 2)
            y = stars_base - int(star_h * row[model]["stars"] / 3)
            cv.rect(x - 2, y - 2, x + 2, y + 2, COLOURS[model])
    # A swatch per model in the top left corner: expert blue, casual orange.
    for k, model in enumerate(models):
        cv.rect(left + 6 + k * 30, 4, left + 26 + k * 30, 12, COLOURS[model])
    png(path, width, height, cv.px)


def parse_levels(text):
    levels = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        levels += list(range(int(a), int(b or a) + 1))
    return levels


def level_table(resources):
    try:
        with open(os.path.join(resources, "hd", "maps.plist"), "rb") as f:
            doc = plistlib.load(f)
    except (OSError, plistlib.InvalidFileException):
        return {}
    return {int(k[3:]): v for k, v in doc.items() if k.startswith("map")}


def summarise(runs, limit):
    count = len(runs)
    won = [r for r in runs if r["won"]]
    left = [r["left"] for r in won]
    return {"runs": count, "win": len(won) / count if count else 0,
            "stars": sum(r["stars"] for r in runs) / count if count else 0,
            "three": sum(r["stars"] == 3 for r in runs) / count if count else 0,
            "left": statistics.median(left) if left else None, "limit": limit,
            "continues": sum(r["continues"] for r in runs) / count if count else 0}


def pct(x):
    return f"{x:.0%}"


def check_targets(rows, table, models):
    """The balance targets, each as (holds, text)."""
    out = []
    if "expert" in models:
        never = [r["level"] for r in rows if r["expert"]["win"] == 0]
        out.append((not never, f"expert wins every level at least once (never won: {never or 'none'})"))
        no3 = [r["level"] for r in rows if r["expert"]["three"] == 0]
        out.append((not no3, f"expert reaches 3 stars on every level at least once (never: {no3 or 'none'})"))
        slow = [r["level"] for r in rows if r["time"] and r["expert"]["left"] is not None and
                r["expert"]["left"] > r["expert"]["limit"] / 2]
        out.append((not slow, f"time levels: expert's median time left at the target at most half the limit "
                              f"(over half: {slow or 'none'})"))
    if "casual" in models:
        chapters = {}
        for r in rows:
            chapters.setdefault((r["level"] - 1) // 20 + 1, []).append(r["casual"]["win"])
        if 1 in chapters:
            c1 = sum(chapters[1]) / len(chapters[1])
            out.append((c1 >= 0.85, f"casual win rate in chapter 1 at least 85 % ({pct(c1)})"))
        if 5 in chapters:
            c5 = sum(chapters[5]) / len(chapters[5])
            out.append((0.30 <= c5 <= 0.50, f"casual win rate in chapter 5 between 30 and 50 % ({pct(c5)})"))
        if len(chapters) >= 2:
            means = [sum(v) / len(v) for _, v in sorted(chapters.items())]
            falls = all(a >= b for a, b in zip(means, means[1:]))
            out.append((falls, "casual win rate falls chapter by chapter (" + ", ".join(pct(m) for m in means) + ")"))
        low = [r["level"] for r in rows if r["casual"]["win"] < 0.15]
        out.append((not low, f"no level below 15 % for the casual player (below: {low or 'none'})"))
        # A breather: from chapter 2 on (chapter 1 is easy throughout), a level the casual player
        # wins at least 10 points more often than the three before it on average.
        rate = {r["level"]: r["casual"]["win"] for r in rows}
        breathers = [n for n in sorted(rate) if n > 20 and all(n - k in rate for k in (1, 2, 3)) and
                     rate[n] >= sum(rate[n - k] for k in (1, 2, 3)) / 3 + 0.10]
        if breathers:
            gaps = [b - a for a, b in zip(breathers, breathers[1:])]
            longest = max(gaps, default=0)
            out.append((longest <= 6, f"a breather from chapter 2 on (casual win rate 10 points or more over the three "
                                      f"levels before) at least every 6 levels: levels {breathers}, longest gap {longest}"))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--host", default=os.path.join(repo, "build/release/desktop/bramblequox"))
    ap.add_argument("--seeds", type=int, default=16)
    ap.add_argument("--levels", default="1-100")
    ap.add_argument("--models", default="expert,casual")
    ap.add_argument("--jobs", type=int, default=4, help="processes at once (default 4)")
    ap.add_argument("--resources", default="")
    ap.add_argument("--out", default=os.path.join(repo, "docs", "balance"))
    ap.add_argument("--raw", default="", help="also write every run to this JSON file")
    ap.add_argument("--from-raw", default="", help="report from a JSON file of runs instead of playing")
    args = ap.parse_args()
    models = [m for m in args.models.split(",") if m]
    for m in models:
        if m not in MODELS:
            ap.error(f"unknown model {m!r}")
    levels = parse_levels(args.levels)
    table = level_table(args.resources or os.path.join(repo, "Resources"))

    results = {m: {} for m in models}
    if args.from_raw:
        with open(args.from_raw) as f:
            for r in json.load(f):
                if r["model"] in results and r["level"] in levels:
                    results[r["model"]].setdefault(r["level"], []).append(r)
    elif host_has_jobs(args.host):
        for model in models:
            for r in play_all_in_host(args.host, args.levels, args.seeds, model, args.resources, args.jobs):
                results[model].setdefault(r["level"], []).append(r)
    else:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = [pool.submit(play_level, args.host, n, args.seeds, m, args.resources) for m in models for n in levels]
            for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
                model, level, runs = future.result()
                results[model][level] = runs
                print(f"\r{done}/{len(futures)} level runs played", end="", file=sys.stderr, flush=True)
        print(file=sys.stderr)
    if args.raw:
        with open(args.raw, "w") as f:
            json.dump([dict(r, model=m) for m in models for n in levels for r in results[m].get(n, [])], f)

    rows = []
    for n in levels:
        info = table.get(n, {})
        time_level = info.get("timetype", 1) == 0
        row = {"level": n, "time": time_level, "info": info}
        for m in models:
            row[m] = summarise(results[m].get(n, []), info.get("totalstep", 0))
        rows.append(row)

    targets = check_targets(rows, table, models)
    os.makedirs(os.path.dirname(args.out) or ".", exist_ok=True)
    with open(args.out + ".md", "w") as f:
        seeds = max((row[m]["runs"] for row in rows for m in models), default=0)
        f.write(f"Both player models of the bot over {len(levels)} levels, {seeds} seeds a level "
                f"(`tools/balance/balance_report.py --seeds {seeds}`). The expert plans the longest chain, "
                f"looks 0.2 to 0.6 s before each move and buys PLAY ON up to twice when its coins allow; "
                f"the casual player picks chains at random (longer ones more often), seldom taps a bomb, "
                f"thinks 0.7 to 2.2 s between moves (0.15 to 0.7 s against the clock) and never buys "
                f"PLAY ON. \"Left\" is the median of the moves or seconds left when the target was "
                f"reached, over won runs. The targets of levels 6 to 100 come from "
                f"`tools/balance/calibrate.py`.\n\n")
        f.write("![win rate by level: expert blue, casual orange; below, mean stars](balance.png)\n\n"
                "The chart: win rate by level (top; grey rules every 25 %, orange rules at 15, 30, 50 "
                "and 85 %), mean stars (bottom; rules at 0 to 3), the expert in blue, the casual "
                "player in orange, chapters 2 and 4 shaded.\n\n")
        f.write("## Targets\n\n")
        for holds, text in targets:
            f.write(f"- {'holds' if holds else '**fails**'}: {text}\n")
        f.write("\n## Chapters\n\n| chapter |" + "".join(f" {m} win rate | {m} mean stars | {m} 3 stars |" for m in models) +
                "\n|---|" + "---|---|---|" * len(models) + "\n")
        for c in range(0, len(rows), 20):
            part = rows[c:c + 20]
            f.write(f"| {(part[0]['level'] - 1) // 20 + 1} |")
            for m in models:
                f.write(f" {pct(sum(r[m]['win'] for r in part) / len(part))} | "
                        f"{sum(r[m]['stars'] for r in part) / len(part):.2f} | "
                        f"{pct(sum(r[m]['three'] for r in part) / len(part))} |")
            f.write("\n")
        f.write("\n## Levels\n\n| level | target | limit |" +
                "".join(f" {m} win | {m} stars | {m} 3 stars | {m} left |" for m in models) +
                "\n|---|---|---|" + "---|---|---|---|" * len(models) + "\n")
        for r in rows:
            info = r["info"]
            if info.get("maptype") == 1:
                target = " + ".join(f"{info['neededcolor%d' % i]} of colour {info['petcolor%d' % i]}"
                                    for i in range(info.get("totalneededpetcolor", 0)))
            else:
                target = f"{info.get('neededscore', 0)} points"
            limit = f"{info.get('totalstep', 0)} {'s' if r['time'] else 'moves'}"
            f.write(f"| {r['level']} | {target} | {limit} |")
            for m in models:
                s = r[m]
                left = "-" if s["left"] is None else f"{s['left']:g}"
                f.write(f" {pct(s['win'])} | {s['stars']:.2f} | {pct(s['three'])} | {left} |")
            f.write("\n")
    chart(args.out + ".png", rows, models)
    for holds, text in targets:
        print(f"{'ok  ' if holds else 'FAIL'} {text}")
    print(f"wrote {args.out}.md and {args.out}.png")
    never = [r["level"] for r in rows if "expert" in models and r["expert"]["win"] == 0]
    return 1 if never else 0


if __name__ == "__main__":
    sys.exit(main())
