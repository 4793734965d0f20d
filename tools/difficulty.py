#!/usr/bin/env python3
"""Plays every level with the built-in auto-player over a number of seeds and writes the win rates.

Each run is a fresh profile started on one level (`balloon-guard --headless --level ID --autoplay --seed N`):
it is a win when the balloon enters the next level (the "level_passed" event leaving that level) before any
burst, a loss at the first "burst". The table of win rates per level is the game's difficulty curve; with
--write it replaces the table between the markers in docs/levels.md.

    tools/difficulty.py --exe build/balloon-guard --seeds 20 --write
    tools/difficulty.py --exe build/balloon-guard --levels LVL014 LVL015 --seeds 5 -v
"""

import argparse
import concurrent.futures
import csv
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BEGIN = "<!-- difficulty:begin -->"
TEMPLATES = {}
END = "<!-- difficulty:end -->"


def level_rows():
    with open(os.path.join(ROOT, "content", "data", "Levels.csv"), newline="") as f:
        return list(csv.DictReader(f))


def stage_templates():
    """{(level id, stage index): template address} from the level and stage tables."""
    with open(os.path.join(ROOT, "content", "data", "Stages.csv"), newline="") as f:
        address = {r["Id"]: r["PrefabAddress"] for r in csv.DictReader(f)}
    out = {}
    for row in level_rows():
        for k, stage in enumerate(s.strip() for s in row["Stages"].split(",")):
            out[(row["Id"], k)] = address.get(stage, stage)
    return out


def play(exe, level, seed, max_frames):
    """One run; returns (outcome, frame, detail) with outcome 'win', 'loss' or 'timeout'."""
    data = tempfile.mkdtemp(prefix="bg-difficulty-")
    args = [exe, "--headless", "--level", level, "--autoplay", "--seed", str(seed),
            "--frames", str(max_frames), "--data-dir", data]
    try:
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        outcome, frame, detail = "timeout", max_frames, ""
        for line in proc.stdout:
            try:
                event = json.loads(line)
            except ValueError:
                continue
            name = event.get("event")
            if name == "burst":
                outcome, frame = "loss", event["frame"]
                where = (event.get("level"), event.get("stage"))
                detail = "stage %s (%s)" % (where[1], TEMPLATES.get(where, where[0]))
                break
            if name == "level_passed" and event.get("from") == level:
                outcome, frame = "win", event["frame"]
                break
        proc.kill()
        proc.wait()
        return outcome, frame, detail
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", default=os.path.join(ROOT, "build", "balloon-guard"))
    parser.add_argument("--seeds", type=int, default=20, help="seeds 1..N per level (default 20)")
    parser.add_argument("--levels", nargs="*", help="level ids (default: every level)")
    parser.add_argument("--frames", type=int, default=12000, help="frame limit per run (default 12000)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--write", action="store_true", help="write the table into docs/levels.md")
    parser.add_argument("-v", "--verbose", action="store_true", help="print every run")
    args = parser.parse_args()

    TEMPLATES.update(stage_templates())
    rows = level_rows()
    wanted = args.levels or [r["Id"] for r in rows]
    info = {r["Id"]: r for r in rows}
    jobs = [(level, seed) for level in wanted for seed in range(1, args.seeds + 1)]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(play, args.exe, level, seed, args.frames): (level, seed) for level, seed in jobs}
        for future in concurrent.futures.as_completed(futures):
            level, seed = futures[future]
            results[(level, seed)] = future.result()
            if args.verbose:
                outcome, frame, detail = results[(level, seed)]
                print("%s seed %2d: %-7s frame %5d %s" % (level, seed, outcome, frame, detail), flush=True)

    lines = ["| level | stages | speed | wins / %d | win rate | first win (seed) | losses at |" % args.seeds,
             "|---|---|---|---|---|---|---|"]
    unwinnable = []
    for level in wanted:
        runs = [results[(level, s)] for s in range(1, args.seeds + 1)]
        wins = [s for s in range(1, args.seeds + 1) if results[(level, s)][0] == "win"]
        where = {}
        for outcome, _, detail in runs:
            if outcome == "loss":
                where[detail] = where.get(detail, 0) + 1
        stages = len(info[level]["Stages"].split(",")) if level in info else 0
        speed = info[level]["Speed"] if level in info else ""
        losses = ", ".join("%s (%d)" % (k, v) for k, v in sorted(where.items(), key=lambda kv: -kv[1])[:2])
        bar = "#" * round(10 * len(wins) / args.seeds)
        lines.append("| %s | %d | %s | %d | `%-10s` %d %% | %s | %s |" % (
            level, stages, speed, len(wins), bar, round(100 * len(wins) / args.seeds),
            wins[0] if wins else "none", losses or "-"))
        if not wins[:1] or min(wins) > 5:
            unwinnable.append(level)
    table = "\n".join(lines)
    print(table)
    by_template = {}
    for (outcome, _, detail) in results.values():
        if outcome == "loss":
            name = detail.split("(")[-1].rstrip(")")
            by_template[name] = by_template.get(name, 0) + 1
    total = sum(1 for r in results.values() if r[0] == "win")
    print("\nWins: %d of %d runs (%d %%)" % (total, len(results), round(100 * total / max(1, len(results)))))
    if by_template:
        print("\nLosses by stage template: " + ", ".join(
            "%s %d" % kv for kv in sorted(by_template.items(), key=lambda kv: -kv[1])))
    if unwinnable:
        print("\nNot won within seeds 1-5: " + ", ".join(unwinnable))
    if args.write:
        path = os.path.join(ROOT, "docs", "levels.md")
        text = open(path).read()
        pattern = re.compile(re.escape(BEGIN) + ".*?" + re.escape(END), re.S)
        block = BEGIN + "\n" + table + "\n" + END
        if not pattern.search(text):
            sys.exit("docs/levels.md has no difficulty markers")
        open(path, "w").write(pattern.sub(lambda m: block, text))
    return 1 if unwinnable else 0


if __name__ == "__main__":
    sys.exit(main())
