#!/usr/bin/env python3
"""Plays every level with four players over a number of seeds and writes the game's difficulty curve.

The players (all the built-in auto-player, `balloon-guard --autoplay`, with a profile):
  today   the auto-player as it is: sees everything at once and moves as fast as the protector;
  human   a person's pace: acts on what it saw 200 ms ago, finger at most 1500 px/s on the 1080 reference;
  still   passive: never touches the protector (only taps the first-run hints away);
  park    passive: holds the protector just above the balloon.

Each run is a fresh profile started on one level (`balloon-guard --headless --level ID --autoplay ...
--seed N`). It is a win when the balloon enters the next level (the "level_passed" event leaving that level)
before anything bursts it, a loss at the first "burst", a timeout when neither happens within --frames.
With --write the table and the summary replace the block between the markers in docs/levels.md.

    tools/difficulty.py --write                                  # every level, every player
    tools/difficulty.py --levels LVL014 LVL015 --players human -v  # a few runs, each printed

The exit status is 1 when a goal of the curve is missed (the summary says which), else 0.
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
END = "<!-- difficulty:end -->"

PLAYERS = {
    "today": [],
    "human": ["--autoplay-reaction", "200", "--autoplay-speed", "1500"],
    "still": ["--autoplay-passive", "still"],
    "park": ["--autoplay-passive", "park"],
}
DEFAULT_SEEDS = {"today": 5, "human": 20, "still": 3, "park": 3}

# The goals of the curve.
PASSIVE_FREE_AFTER = 2      # passive players win no level after the second
HUMAN_EARLY = (5, 90)       # the human-paced player wins each of the first five levels at least 90 %
HUMAN_LAST = (10, 15, 60)   # ... and each of the last ten between 15 and 60 %
SPIKE = (5, 25)             # no level's rate more than 25 points below the mean of the next five


CONTENT = [os.path.join(ROOT, "content")]


def level_rows():
    with open(os.path.join(CONTENT[0], "data", "Levels.csv"), newline="") as f:
        return list(csv.DictReader(f))


def stage_templates():
    """{(level id, stage index): template address} from the level and stage tables."""
    with open(os.path.join(CONTENT[0], "data", "Stages.csv"), newline="") as f:
        address = {r["Id"]: r["PrefabAddress"] for r in csv.DictReader(f)}
    out = {}
    for row in level_rows():
        for k, stage in enumerate(s.strip() for s in row["Stages"].split(",")):
            out[(row["Id"], k)] = address.get(stage, stage)
    return out


def play(exe, level, player, seed, max_frames, templates):
    """One run; returns (outcome, frame, detail) with outcome 'win', 'loss' or 'timeout'."""
    data = tempfile.mkdtemp(prefix="bg-difficulty-")
    args = [exe, "--headless", "--level", level, "--autoplay", *PLAYERS[player], "--seed", str(seed),
            "--frames", str(max_frames), "--data-dir", data, "--content-dir", CONTENT[0]]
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
                detail = "stage %s (%s)" % (where[1], templates.get(where, where[0]))
                break
            if name == "level_passed" and event.get("from") == level:
                outcome, frame = "win", event["frame"]
                break
        proc.kill()
        proc.wait()
        return outcome, frame, detail
    finally:
        shutil.rmtree(data, ignore_errors=True)


def bar(rate):
    return "`%-10s`" % ("#" * round(rate / 10))


def summarise(wanted, results, seeds, players):
    """The goals, measured: (lines of the summary, list of goals missed)."""
    rate = {p: {lvl: 100.0 * sum(1 for s in range(1, seeds[p] + 1) if results[(lvl, p, s)][0] == "win")
                / seeds[p] for lvl in wanted} for p in players}
    lines, missed = [], []
    order = [r for r in wanted]
    for p in ("still", "park"):
        if p not in players:
            continue
        won = [lvl for lvl in order if rate[p][lvl] > 0]
        late = [lvl for lvl in won if order.index(lvl) >= PASSIVE_FREE_AFTER]
        lines.append("- %s player wins: %s" % (p, ", ".join("%s (%d %%)" % (l, rate[p][l]) for l in won) or "none"))
        if late:
            missed.append("the %s player wins %s" % (p, ", ".join(late)))
    if "human" in players:
        h = rate["human"]
        early = order[:HUMAN_EARLY[0]]
        lines.append("- human-paced player, first %d levels: %s" % (
            len(early), ", ".join("%s %d %%" % (l, h[l]) for l in early)))
        low = [l for l in early if h[l] < HUMAN_EARLY[1]]
        if low:
            missed.append("human-paced below %d %% on %s" % (HUMAN_EARLY[1], ", ".join(low)))
        if len(order) >= HUMAN_LAST[0] * 2:
            last = order[-HUMAN_LAST[0]:]
            lines.append("- human-paced player, last %d levels: %s (mean %d %%)" % (
                len(last), ", ".join("%s %d %%" % (l, h[l]) for l in last), sum(h[l] for l in last) / len(last)))
            out = [l for l in last if not HUMAN_LAST[1] <= h[l] <= HUMAN_LAST[2]]
            if out:
                missed.append("human-paced outside %d-%d %% on %s" % (HUMAN_LAST[1], HUMAN_LAST[2], ", ".join(out)))
        worst = None
        for i, lvl in enumerate(order[:-1]):
            after = order[i + 1:i + 1 + SPIKE[0]]
            gap = sum(h[l] for l in after) / len(after) - h[lvl]
            if worst is None or gap > worst[1]:
                worst = (lvl, gap)
            if gap > SPIKE[1]:
                missed.append("%s is a spike: %d %%, %d points below the next %d" % (lvl, h[lvl], gap, len(after)))
        if worst:
            lines.append("- worst spike: %s, %d %% against %d %% for the levels after it (%+d points)" % (
                worst[0], h[worst[0]], h[worst[0]] + worst[1], -worst[1]))
    if "today" in players:
        never = [l for l in order if rate["today"][l] == 0]
        lines.append("- today's player: every level won in at least one of %d seeds" % seeds["today"]
                     if not never else "- today's player never wins: " + ", ".join(never))
        if never:
            missed.append("today's player never wins " + ", ".join(never))
    return rate, lines, missed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", default=os.path.join(ROOT, "build", "balloon-guard"))
    parser.add_argument("--players", nargs="*", default=list(PLAYERS), choices=list(PLAYERS))
    parser.add_argument("--seeds", type=int, help="seeds 1..N for every player (default: %s)" % ", ".join(
        "%s %d" % kv for kv in DEFAULT_SEEDS.items()))
    parser.add_argument("--levels", nargs="*", help="level ids (default: every level)")
    parser.add_argument("--frames", type=int, default=16000, help="frame limit per run (default 16000)")
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 4),
                        help="runs at once (default 6)")
    parser.add_argument("--content-dir", help="measure the content in this folder (default: content/)")
    parser.add_argument("--json", help="also write every run's outcome to this file")
    parser.add_argument("--write", action="store_true", help="write the table into docs/levels.md")
    parser.add_argument("-v", "--verbose", action="store_true", help="print every run")
    args = parser.parse_args()
    if args.write and (args.levels or args.seeds or set(args.players) != set(PLAYERS) or args.content_dir):
        sys.exit("--write measures the game's content: every level with every player at the default seeds")
    if args.content_dir:
        CONTENT[0] = os.path.abspath(args.content_dir)

    templates = stage_templates()
    rows = level_rows()
    wanted = args.levels or [r["Id"] for r in rows]
    info = {r["Id"]: r for r in rows}
    seeds = {p: args.seeds or DEFAULT_SEEDS[p] for p in args.players}
    jobs = [(lvl, p, s) for lvl in wanted for p in args.players for s in range(1, seeds[p] + 1)]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {pool.submit(play, args.exe, lvl, p, s, args.frames, templates): (lvl, p, s)
                   for lvl, p, s in jobs}
        for future in concurrent.futures.as_completed(futures):
            key = futures[future]
            results[key] = future.result()
            if len(results) % 250 == 0:
                print("%d of %d runs" % (len(results), len(jobs)), file=sys.stderr, flush=True)
            if args.verbose:
                outcome, frame, detail = results[key]
                print("%s %-5s seed %2d: %-7s frame %5d %s" % (key + (outcome, frame, detail)), flush=True)

    if args.json:
        with open(args.json, "w") as f:
            json.dump([{"level": k[0], "player": k[1], "seed": k[2], "outcome": v[0], "frame": v[1],
                        "where": v[2]} for k, v in sorted(results.items())], f, indent=0)
    rate, summary, missed = summarise(wanted, results, seeds, args.players)
    head = "| level | stages | speed |" + "".join(
        " %s (%d seeds) |" % (p, seeds[p]) for p in args.players) + " human losses at |"
    lines = [head, "|---|---|---|" + "---|" * len(args.players) + "---|"]
    for lvl in wanted:
        stages = len(info[lvl]["Stages"].split(",")) if lvl in info else 0
        speed = info[lvl]["Speed"] if lvl in info else ""
        cells = []
        for p in args.players:
            cells.append(("%s %d %%" % (bar(rate[p][lvl]), rate[p][lvl])) if p in ("today", "human")
                         else "%d / %d" % (round(rate[p][lvl] * seeds[p] / 100), seeds[p]))
        where = {}
        for s in range(1, seeds.get("human", 0) + 1):
            outcome, _, detail = results[(lvl, "human", s)]
            if outcome == "loss":
                where[detail] = where.get(detail, 0) + 1
            elif outcome == "timeout":
                where["timeout"] = where.get("timeout", 0) + 1
        losses = ", ".join("%s (%d)" % kv for kv in sorted(where.items(), key=lambda kv: -kv[1])[:2])
        lines.append("| %s | %d | %s | %s | %s |" % (lvl, stages, speed, " | ".join(cells), losses or "-"))
    table = "\n".join(lines)
    print(table)
    print()
    print("\n".join(summary))
    if missed:
        print("\nGoals missed:\n" + "\n".join("- " + m for m in missed))
    if args.write:
        path = os.path.join(ROOT, "docs", "levels.md")
        text = open(path).read()
        pattern = re.compile(re.escape(BEGIN) + ".*?" + re.escape(END), re.S)
        block = BEGIN + "\n" + table + "\n\n" + "\n".join(summary) + "\n" + (
            "\nGoals missed:\n\n" + "\n".join("- " + m for m in missed) + "\n" if missed else "") + END
        if not pattern.search(text):
            sys.exit("docs/levels.md has no difficulty markers")
        open(path, "w").write(pattern.sub(lambda m: block, text))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
