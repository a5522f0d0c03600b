#!/usr/bin/env python3
"""Runs the bot over every level with several seeds and reports how hard each level is.

    tools/balance/balance_report.py [--host build/release/desktop/bramblequox] [--seeds 4]
                                    [--levels 1-100] [--jobs N] [--out docs/balance]

Each level is played headless with simulated time by `bramblequox --autoplay N --runs S`, the
levels spread over all cores. Writes <out>.md (a table: win rate, mean stars, mean moves or time
left, per level and per chapter) and <out>.png (the difficulty curve: win rate and stars by level).
Exits 1 when some level was never won.
"""
import argparse
import concurrent.futures
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

LINE = re.compile(r"level\s+(\d+)\s+seed\s+(-?\d+)\s+(won|lost)\s+score\s+(\d+)\s+stars\s+(\d)\s+"
                  r"(moves left|time left)\s+(-?\d+)\s+continues\s+(\d+)\s+frames\s+(\d+)")


def play(host, level, seeds, resources):
    with tempfile.TemporaryDirectory(prefix="bq-balance-") as data:
        cmd = [host, "--headless", "--autoplay", str(level), "--runs", str(seeds), "--data-dir", data]
        if resources:
            cmd += ["--resources", resources]
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=3600).stdout
    runs = []
    for m in LINE.finditer(out):
        runs.append({"won": m.group(3) == "won", "score": int(m.group(4)), "stars": int(m.group(5)),
                     "limit": m.group(6), "left": int(m.group(7)), "continues": int(m.group(8)),
                     "frames": int(m.group(9))})
    return level, runs


def png(path, width, height, pixels):
    """Writes an RGB image (pixels: bytearray of width*height*3)."""
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def chart(path, rows):
    """Win rate (bars) and mean stars (dots) per level, chapters shaded."""
    bar, gap, left, top, plot_h = 8, 2, 40, 20, 300
    width = left + len(rows) * (bar + gap) + 20
    height = top + plot_h + 40
    px = bytearray([255] * width * height * 3)
    def put(x, y, c):
        if 0 <= x < width and 0 <= y < height:
            i = (y * width + x) * 3
            px[i:i + 3] = bytes(c)
    def rect(x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(height, y1)):
            for x in range(max(0, x0), min(width, x1)):
                put(x, y, c)
    for chapter in range(0, len(rows), 20):
        if (chapter // 20) % 2:
            rect(left + chapter * (bar + gap), top, left + min(len(rows), chapter + 20) * (bar + gap), top + plot_h, (240, 240, 250))
    for frac in (0, 0.25, 0.5, 0.75, 1):
        rect(left - 6, top + int(plot_h * (1 - frac)), width - 20, top + int(plot_h * (1 - frac)) + 1, (200, 200, 200))
    for i, row in enumerate(rows):
        x = left + i * (bar + gap)
        h = int(plot_h * row["win"])
        rect(x, top + plot_h - h, x + bar, top + plot_h, (90, 160, 230) if row["win"] > 0 else (230, 80, 80))
        y = top + plot_h - int(plot_h * row["stars"] / 3)
        rect(x + 2, y - 2, x + bar - 2, y + 2, (240, 150, 30))
    png(path, width, height, px)


def parse_levels(text):
    levels = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        levels += list(range(int(a), int(b or a) + 1))
    return levels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--host", default=os.path.join(repo, "build/release/desktop/bramblequox"))
    ap.add_argument("--seeds", type=int, default=4)
    ap.add_argument("--levels", default="1-100")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--resources", default="")
    ap.add_argument("--out", default=os.path.join(repo, "docs", "balance"))
    args = ap.parse_args()
    levels = parse_levels(args.levels)
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(play, args.host, n, args.seeds, args.resources) for n in levels]
        for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
            level, runs = future.result()
            results[level] = runs
            print(f"\r{done}/{len(levels)} levels played", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)

    rows = []
    for n in levels:
        runs = results.get(n, [])
        count = max(1, len(runs))
        rows.append({"level": n, "runs": len(runs), "win": sum(r["won"] for r in runs) / count,
                     "stars": sum(r["stars"] for r in runs) / count,
                     "left": sum(r["left"] for r in runs if r["won"]) / max(1, sum(r["won"] for r in runs)),
                     "limit": runs[0]["limit"] if runs else "moves left",
                     "continues": sum(r["continues"] for r in runs) / count})
    os.makedirs(os.path.dirname(args.out) or ".", exist_ok=True)
    with open(args.out + ".md", "w") as f:
        f.write(f"Bot over {len(levels)} levels, {args.seeds} seeds each.\n\n")
        f.write("| chapter | win rate | mean stars |\n|---|---|---|\n")
        for c in range(0, len(rows), 20):
            part = rows[c:c + 20]
            f.write(f"| {c // 20 + 1} | {sum(r['win'] for r in part) / len(part):.0%} | "
                    f"{sum(r['stars'] for r in part) / len(part):.2f} |\n")
        f.write("\n| level | runs | win rate | mean stars | left when the target was reached (won runs) | PLAY ON a run |\n|---|---|---|---|---|---|\n")
        for r in rows:
            f.write(f"| {r['level']} | {r['runs']} | {r['win']:.0%} | {r['stars']:.2f} | "
                    f"{r['left']:.1f} {'moves' if r['limit'] == 'moves left' else 's'} | {r['continues']:.2f} |\n")
    chart(args.out + ".png", rows)
    never = [r["level"] for r in rows if r["win"] == 0]
    print(f"wrote {args.out}.md and {args.out}.png; levels never won: {never or 'none'}")
    return 1 if never else 0


if __name__ == "__main__":
    sys.exit(main())
