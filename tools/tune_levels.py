#!/usr/bin/env python3
"""Mends the composed levels where the measured curve misses its goals, and keeps the mends in
tools/level_overrides.json (which tools/content_levels.py applies, so the tables stay reproducible).

    tools/difficulty.py --json /tmp/runs.json          # measure
    tools/tune_levels.py /tmp/runs.json                # propose and keep mends
    python3 tools/gen_content.py                       # rewrite the tables with them

For each level it compares the human-paced rate with the level's target rate (content_levels.target_rate):
far below it, the stage where that player lost most often is swapped for an easier template; far above
it, the easiest stage is swapped for a harder one; a level a passive player wins (after the second) takes a
template that the passive players do not survive at that speed. Swaps pick from the templates already in the
course up to that level, using their measured pass rates (tools/stage_difficulty.json).
"""

import json
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import content_levels as cl  # noqa: E402

OVERRIDES = cl.OVERRIDES_FILE


def main():
    runs = json.load(open(sys.argv[1]))
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 7)
    overrides = json.load(open(OVERRIDES)) if os.path.exists(OVERRIDES) else {}
    composed = cl.final_levels()
    probes = json.load(open(cl.PROBE_FILE))
    rate = {}
    losses = {}
    for r in runs:
        key = (r["level"], r["player"])
        w, n = rate.get(key, (0, 0))
        rate[key] = (w + (r["outcome"] == "win"), n + 1)
        if r["player"] == "human" and r["outcome"] == "loss" and r["where"].startswith("stage "):
            idx = int(r["where"].split()[1])
            losses.setdefault(r["level"], {}).setdefault(idx, 0)
            losses[r["level"]][idx] += 1

    def probe(t, v, player):
        cells = probes[cl.template(t)]
        k = min(cells, key=lambda s: abs(float(s) - v))
        w, n = cells[k].get(player, [0, 0])
        return w / max(1, n)

    changed = []
    for n, (v, stages) in enumerate(composed, start=1):
        lvl = "LVL%03d" % n
        if n == 1 or (lvl, "human") not in rate:
            continue
        w, total = rate[(lvl, "human")]
        h = w / total
        goal = cl.target_rate(n)
        pool = sorted({t for _, s in composed[:n] for t in s if t > 3})
        stages = list(stages)
        passive = n > 2 and any(rate.get((lvl, p), (0, 1))[0] > 0 for p in ("still", "park"))
        if h < goal - 0.15 and losses.get(lvl):
            worst = max(losses[lvl], key=losses[lvl].get)
            if worst < len(stages):
                easier = [t for t in pool if t not in stages and probe(t, v, "human") >= 0.95]
                if easier:
                    stages[worst] = rng.choice(easier)
        elif h > goal + 0.15:
            hard = [t for t in pool if t not in stages and 0.4 <= probe(t, v, "human") <= 0.85]
            easiest = max(range(len(stages)), key=lambda i: probe(stages[i], v, "human"))
            if hard:
                stages[easiest] = rng.choice(hard)
        if passive:
            killers = [t for t in pool if t not in stages and probe(t, v, "still") == 0 and probe(t, v, "park") == 0
                       and probe(t, v, "human") >= 0.8 and probe(t, v, "today") > 0]
            if killers:
                easiest = max(range(len(stages)), key=lambda i: probe(stages[i], v, "human"))
                stages[easiest] = rng.choice(killers)
        if stages != composed[n - 1][1]:
            overrides[lvl] = stages
            changed.append(lvl)
    with open(OVERRIDES, "w") as f:
        f.write("{\n" + ",\n".join('  "%s": %s' % (k, json.dumps(overrides[k])) for k in sorted(overrides)) + "\n}\n")
    print("mended:", " ".join(changed))


if __name__ == "__main__":
    main()
