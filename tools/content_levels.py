"""The level and stage tables (content/data/Levels.csv, Stages.csv): which stage templates each level plays,
how fast, and which levels carry the gift balloons. Run through tools/gen_content.py; docs/levels.md tells how
the course is laid out and how hard each level measures.

The stage rows are one per template ("STG0001" plays "Stage0001"), with no speed increase of their own: a
level's speed is its own. The levels are composed from the templates' measured difficulty
(tools/stage_difficulty.json, written by `tools/content_levels.py --probe`): each level k has a target win rate
for a person's pace, falling smoothly from the first levels to the last ten, and takes the stages whose pass
rates at its speed multiply to that target, always including the newest templates so that something new turns
up every few levels.

    python3 tools/content_levels.py --probe /tmp/probe   # measure every template alone (a few minutes)
"""

import csv
import io
import json
import math
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from content_lib import CONTENT, ROOT  # noqa: E402

LEVEL_COUNT = 100
TEMPLATE_COUNT = 64
PROBE_SPEEDS = (1.2, 1.9, 2.6)
PROBE_FILE = os.path.join(ROOT, "tools", "stage_difficulty.json")

# The gift balloons in the order the gift bar awards them, and the rewards that fill the bar: each level
# entered for the first time adds the base reward's gift points (the level run's scene values).
GIFT_ORDER = ["BALL009", "BALL005", "BALL010", "BALL015", "BALL020"]

LEVEL_HEADER = "Id,Icon,Name,Desc,Speed,Gift,Stages"
STAGE_HEADER = "Id,Icon,Name,Desc,SpeedIncrease,PrefabAddress"


def stage_id(t):
    return "STG%04d" % t


def template(t):
    return "Stage%04d" % t


def base_gift_points():
    with open(os.path.join(CONTENT, "prefabs", "gameplay", "GameController.json")) as f:
        text = f.read()
    value = json.loads(text)
    for c in value["components"]:
        if "baseRewardPerLevel" in c:
            return float(c["baseRewardPerLevel"]["gift"])
    raise SystemExit("GameController.json has no baseRewardPerLevel")


def gift_levels(count, points):
    """{level number: gift balloon}: the levels whose first entry fills the gift bar, playing straight on
    from the first level (entering level 2 is the first reward)."""
    out, progress, index = {}, 0.0, 0
    for n in range(2, count + 1):
        progress += points
        if progress >= 100.0:
            progress -= 100.0
            if index < len(GIFT_ORDER):
                out[n] = GIFT_ORDER[index]
            index += 1
    return out


def write_csv(path, header, rows):
    buf = io.StringIO()
    buf.write(header + "\r\n")
    w = csv.writer(buf, lineterminator="\r\n")
    for r in rows:
        w.writerow(r)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as f:
        f.write(buf.getvalue())


def stage_rows():
    return [[stage_id(t), "", "Stage %d" % t, "", "0.00", template(t)] for t in range(1, TEMPLATE_COUNT + 1)]


def write_tables(content_dir, levels, gifts=None):
    """levels: list of (speed, [template numbers]); level n is "LVL%03d" % n."""
    gifts = gifts or {}
    rows = []
    for n, (speed, stages) in enumerate(levels, start=1):
        rows.append(["LVL%03d" % n, "", "Level %d" % n, "", "%.2f" % speed, gifts.get(n, ""),
                     ",".join(stage_id(t) for t in stages)])
    write_csv(os.path.join(content_dir, "data", "Levels.csv"), LEVEL_HEADER, rows)
    write_csv(os.path.join(content_dir, "data", "Stages.csv"), STAGE_HEADER, stage_rows())


# --- composing the levels --------------------------------------------------------------------------------

def target_rate(n):
    """The win rate a person's pace should have on level n: near certain for the first five, then falling
    smoothly to about a third for the last ten."""
    if n <= 5:
        return 0.97
    return 0.97 - (0.97 - 0.36) * ((n - 5) / (LEVEL_COUNT - 5.0)) ** 0.8


def stage_count(n):
    return 3 + round(7 * (n - 1) / (LEVEL_COUNT - 1))


def level_speed(n):
    if n == 1:
        return 1.0
    return round(1.02 + 1.45 * (n - 2) / (LEVEL_COUNT - 2), 2)


def introduced_at(t):
    """The level that first plays template t: 4 to 8 from level 2, then 9 to 64 one every level and a half."""
    return 2 + max(0, round((t - 8) * 1.55))


def template_facts():
    """{template number: (has a booster slot that may be a shield, has a spike ball in the column)}."""
    import content_stages
    out = {}
    for st in content_stages.stage_list():
        t = int(st.name[5:])
        may_shield = bool(st.booster) and st.booster[0] in (1, 4)
        column_drop = any(o.get("prefab") == "ObstSpikeBall" and abs(o["transform"]["position"][0]) < 1.0
                          for o in st.obstacles)
        out[t] = (may_shield, column_drop)
    return out


def compose():
    """The levels: [(speed, [template numbers])] for LVL001 on."""
    with open(PROBE_FILE) as f:
        probes = json.load(f)
    facts = template_facts()

    def rate(t, v, player):
        cells = probes[template(t)]
        keys = sorted(cells, key=float)
        xs = [float(k) for k in keys]

        def at(k):
            wins, runs = cells[k].get(player, [0, 0])
            return (wins + 0.5) / (runs + 1.0) if player == "human" else wins / max(1, runs)
        if v <= xs[0]:
            return at(keys[0])
        for (a, ka), (b, kb) in zip(zip(xs, keys), list(zip(xs, keys))[1:]):
            if v <= b:
                u = (v - a) / (b - a)
                return at(ka) * (1 - u) + at(kb) * u
        return at(keys[-1])

    levels = [(1.0, [1, 2, 3])]
    previous = [1, 2, 3]
    for n in range(2, LEVEL_COUNT + 1):
        v, k, goal = level_speed(n), stage_count(n), target_rate(n)
        rng = random.Random(1000 + n)
        pool = [t for t in range(4, TEMPLATE_COUNT + 1) if introduced_at(t) <= n]
        # The newest templates not played yet (one a level, two when behind), so each one is met.
        unplayed = [t for t in pool if all(t not in stages for _, stages in levels)]
        new = unplayed[:2 if len(unplayed) > 2 else 1][:k]
        usable = [t for t in pool if rate(t, v, "today") > 0]
        best = None
        for _ in range(1500):
            rest = [t for t in usable if t not in new]
            weights = [1.0 + 3.0 * (t / float(max(pool))) ** 2 for t in rest]
            pick = list(new)
            while len(pick) < k and rest:
                t = rng.choices(rest, weights)[0]
                i = rest.index(t)
                rest.pop(i)
                weights.pop(i)
                pick.append(t)
            rng.shuffle(pick)
            score = abs(math.log(max(1e-6, math.prod(rate(t, v, "human") for t in pick))) - math.log(goal))
            # Something the passive players cannot survive, from the third level on.
            if n >= 3:
                if all(rate(t, v, "park") > 0 for t in pick):
                    score += 2.0
                if all(rate(t, v, "still") > 0 for t in pick):
                    score += 2.0
            # No spike ball in the column right after a stage whose booster may be a shield: the shield's
            # rush would release it at the rushed speed.
            for i, t in enumerate(pick):
                if facts[t][0] and any(facts[u][1] for u in pick[i + 1:i + 3]):
                    score += 1.0
            score += 0.05 * len(set(pick) & set(previous))
            if best is None or score < best[0]:
                best = (score, pick)
        levels.append((v, best[1]))
        previous = best[1]
    return levels


OVERRIDES_FILE = os.path.join(ROOT, "tools", "level_overrides.json")


def final_levels():
    """The composition with the mends of tools/tune_levels.py (tools/level_overrides.json) applied."""
    composed = compose()
    if os.path.exists(OVERRIDES_FILE):
        with open(OVERRIDES_FILE) as f:
            overrides = json.load(f)
        for lvl, stages in overrides.items():
            n = int(lvl[3:])
            composed[n - 1] = (composed[n - 1][0], stages)
    return composed


def levels(written):
    """Writes the level and stage tables from the composition."""
    composed = final_levels()
    write_tables(CONTENT, composed, gift_levels(len(composed), base_gift_points()))
    written += ["data/Levels.csv", "data/Stages.csv"]


# --- measuring the templates -----------------------------------------------------------------------------

def probe(folder):
    """Measures every template alone: one level per (template, speed), played by every player of
    tools/difficulty.py; writes tools/stage_difficulty.json."""
    content = os.path.join(folder, "content")
    if os.path.exists(content):
        shutil.rmtree(content)
    shutil.copytree(CONTENT, content)
    # Level 1 carries the first-run hints: keep it out of the measurement.
    levels = [(1.0, [3])]
    keys = []
    for t in range(1, TEMPLATE_COUNT + 1):
        for v in PROBE_SPEEDS:
            levels.append((v, [t]))
            keys.append((t, v))
    write_tables(content, levels)
    # A copy of the game, so that a build meanwhile does not pull it away from under the runs.
    exe = os.path.join(folder, "balloon-guard")
    shutil.copy2(os.path.join(ROOT, "build", "balloon-guard"), exe)
    out = os.path.join(folder, "runs.json")
    ids = ["LVL%03d" % (i + 2) for i in range(len(keys))]
    seeds = {"human": 12, "today": 4, "still": 1, "park": 1}
    for player, n in seeds.items():
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "difficulty.py"), "--content-dir", content,
                        "--exe", exe, "--players", player, "--seeds", str(n), "--levels", *ids, "--json", out + "." + player],
                       stdout=subprocess.DEVNULL, check=False)
    table = {}
    for player in seeds:
        with open(out + "." + player) as f:
            for run in json.load(f):
                t, v = keys[ids.index(run["level"])]
                cell = table.setdefault(template(t), {}).setdefault("%.1f" % v, {})
                wins, runs = cell.get(player, [0, 0])
                cell[player] = [wins + (run["outcome"] == "win"), runs + 1]
    with open(PROBE_FILE, "w") as f:
        f.write("{\n" + ",\n".join('  "%s": %s' % (k, json.dumps(table[k], sort_keys=True)) for k in sorted(table))
                + "\n}\n")
    print("wrote", PROBE_FILE)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--probe":
        probe(sys.argv[2])
    else:
        print(__doc__)
