#!/usr/bin/env python3
"""Writes the gameplay content of Balloon Guard: sprites, the balloon skeleton, sounds, object templates,
the stage templates and their catalogue (content/catalogue/game.json), and the level and stage tables
(content/data/Levels.csv, Stages.csv; docs/levels.md tells how they are composed).

    python3 tools/gen_content.py          # rewrite every generated file
    python3 tools/gen_content.py --list   # also print the stages with their obstacle counts

The generated files are committed, so the game itself needs no build step for content."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import content_art  # noqa: E402
import content_levels  # noqa: E402
import content_prefabs  # noqa: E402
import content_stages  # noqa: E402
from content_lib import write_json  # noqa: E402


def main():
    written = []
    content_art.sprites(written)
    sound_ids = content_art.sounds(written)
    prefabs = content_prefabs.prefabs(written)
    stages = content_stages.stages(written)
    content_levels.levels(written)

    catalogue = {
        "BalloonSprites": {"kind": "spritesheet", "file": "sprites/game/balloons.json"},
        "BalloonIcons": {"kind": "spritesheet", "file": "sprites/game/balloon-icons.json"},
        "BalloonSkeleton": {"kind": "skeleton", "file": "sprites/game/balloon-skeleton.json"},
        "ObstacleSprites": {"kind": "spritesheet", "file": "sprites/game/obstacles.json"},
        "GameSprites": {"kind": "spritesheet", "file": "sprites/game/game.json"},
        "BackdropSprites": {"kind": "spritesheet", "file": "sprites/game/backdrop.json"},
    }
    for sid in sound_ids:
        catalogue[sid] = {"kind": "sound", "file": "sounds/game/" + sid + ".json"}
    for address, rel in list(prefabs.items()) + list(stages.items()):
        catalogue[address] = {"kind": "prefab", "file": rel}
    write_json("catalogue/game.json", catalogue, written)
    print("wrote %d files" % len(written))
    if "--list" in sys.argv:
        for name, h, kinds, booster in content_stages.summary():
            print("%s h=%-5s booster=%d %s" % (name, h, booster, ", ".join("%s x%d" % kv for kv in kinds.items())))


if __name__ == "__main__":
    main()
