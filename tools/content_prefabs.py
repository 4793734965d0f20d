"""Object templates of the gameplay content (docs/content-formats.md, "Prefabs and scenes"): the balloon,
the protector, the pickups, the effects, the tutorial hand, the stage backdrop and the obstacles. Run
through tools/gen_content.py."""

from content_lib import write_json

# Draw order of the world (larger draws later). Backdrops use -99..-96 (see Background).
ORDER_DECOR = -95
ORDER_OBSTACLE = 5
ORDER_PROJECTILE = 6
ORDER_BOOSTER = 8
ORDER_BALLOON = 10
ORDER_SHIELD = 12
ORDER_PROTECTOR = 20
ORDER_VFX = 30
ORDER_HAND = 100


def obj(name, components=None, children=None, pos=None, rot=None, scale=None, layer=None, tag=None,
        active=None, prefab=None):
    o = {}
    if prefab:
        o["prefab"] = prefab
    o["name"] = name
    if active is not None:
        o["active"] = active
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    t = {}
    if pos is not None:
        t["position"] = [round(pos[0], 3), round(pos[1], 3)]
    if rot:
        t["rotation"] = round(rot, 2)
    if scale is not None:
        t["scale"] = [round(scale[0], 4), round(scale[1], 4)]
    if t:
        o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    d = {"type": type_}
    d.update(fields)
    return d


def kinematic(**extra):
    return comp("Rigidbody2D", bodyType="Kinematic", gravityScale=0, useFullKinematicContacts=True, **extra)


def sprite(name, order, **extra):
    return comp("SpriteRenderer", sprite=name, sortingOrder=order, **extra)


def particles(**fields):
    base = {"sortingOrder": ORDER_VFX, "playOnAwake": True, "loop": False, "rate": 0, "duration": 0.2,
            "simulationSpace": "World"}
    base.update(fields)
    return comp("ParticleEmitter", **base)


def balloon():
    return obj("Balloon", [
        kinematic(freezeRotation=True),
        comp("BallController", view="View", deadVFX="BurstVFX"),
    ], [
        obj("View", [
            comp("SkeletonAnimation", skeletonData="BalloonSkeleton", initialSkinName="Skin01",
                 animationName="animation", loop=True, sortingOrder=ORDER_BALLOON),
            comp("CircleCollider2D", radius=0.33),
        ]),
    ])


def protector():
    return obj("Protector", [
        kinematic(freezeRotation=True),
        comp("ProtectorController", view="View", rb2D="."),
    ], [
        obj("View", [
            sprite("GameSprites[Protector]", ORDER_PROTECTOR),
            comp("CircleCollider2D", radius=0.36, friction=0.1, bounciness=0.4),
        ], tag="Player"),
    ], tag="Player")


def pulse(lo, hi, seconds):
    return comp("TweenAnimation", animationType="Scale", useFrom=True, **{"from": [lo, lo]}, to=[hi, hi],
                duration=seconds, ease="InOutSine", loops=-1, loopType="Yoyo")


def pickup(name, buff_type, picture, **buff_fields):
    return obj(name, [
        kinematic(),
        comp("CircleCollider2D", radius=0.34, isTrigger=True),
        comp(buff_type, view="View", rb2D=".", **buff_fields),
    ], [
        obj("View", [sprite("GameSprites[" + picture + "]", ORDER_BOOSTER), pulse(0.92, 1.08, 0.45)]),
        obj("Glow", [particles(sprite="GameSprites[Spark]", loop=True, rate=6, duration=1.0, lifetime=[0.5, 0.9],
                               speed=[0.2, 0.5], spread=360, emitRadius=0.3, startSize=0.12, endSize=0.0,
                               startColor="#FFFFFFD0", endColor="#FFFFFF00", simulationSpace="Local",
                               sortingOrder=ORDER_BOOSTER + 1)]),
    ])


def burst_vfx():
    # The root is a particle system itself, so reviving the balloon (which removes every particle system
    # under it) removes the whole effect.
    return obj("BurstVFX", [
        particles(sprite="GameSprites[Puff]", burst=8, lifetime=[0.35, 0.6], speed=[0.4, 1.4], spread=360,
                  startSize=0.28, endSize=0.7, startColor="#FFFFFFC0", endColor="#FFFFFF00", unscaledTime=True),
    ], [
        obj("Shards", [particles(sprite="GameSprites[Shard]", burst=18, lifetime=[0.5, 0.9], speed=[2.5, 5.0],
                                 spread=360, gravity=[0, -7], startSize=0.16, endSize=0.08,
                                 startColor="#FFF4F4", endColor="#FFE0E000", angularVelocity=[-540, 540],
                                 unscaledTime=True)]),
        obj("Ring", [particles(sprite="GameSprites[Ring]", burst=1, lifetime=[0.3, 0.3], speed=[0, 0],
                               startSize=0.4, endSize=1.8, startColor="#FFFFFFE0", endColor="#FFFFFF00",
                               unscaledTime=True)]),
    ])


def shield_vfx():
    return obj("ShieldVFX", [sprite("GameSprites[ShieldBubble]", ORDER_SHIELD), pulse(1.0, 1.08, 0.5)], [
        obj("Sparkles", [particles(sprite="GameSprites[Spark]", loop=True, rate=14, duration=1.0,
                                   lifetime=[0.4, 0.8], speed=[0.2, 0.6], spread=360, emitRadius=0.5,
                                   startSize=0.12, endSize=0.0, startColor="#BFF4FF", endColor="#BFF4FF00",
                                   simulationSpace="Local", sortingOrder=ORDER_SHIELD + 1)]),
    ])


def bomb_vfx():
    return obj("BombVFX", [
        particles(sprite="GameSprites[Ring]", burst=1, lifetime=[0.6, 0.6], speed=[0, 0], startSize=0.4,
                  endSize=9.0, startColor="#FFE08AF0", endColor="#FF8A3A00", sortingOrder=ORDER_VFX + 5),
    ], [
        obj("Flash", [particles(sprite="GameSprites[Spark]", burst=1, lifetime=[0.25, 0.25], speed=[0, 0],
                                startSize=2.0, endSize=6.0, startColor="#FFFFFFC0", endColor="#FFFFFF00",
                                sortingOrder=ORDER_VFX + 4)]),
        obj("Sparks", [particles(sprite="GameSprites[Spark]", burst=40, lifetime=[0.4, 0.8], speed=[3, 7],
                                 spread=360, startSize=0.18, endSize=0.05, startColor="#FFD24A",
                                 endColor="#FF5A2A00", sortingOrder=ORDER_VFX + 6)]),
    ])


def destroy_obst_vfx():
    return obj("DestroyObstVFX", [
        particles(sprite="GameSprites[Puff]", burst=10, lifetime=[0.3, 0.6], speed=[0.8, 2.0], spread=360,
                  startSize=0.25, endSize=0.6, startColor="#FFFFFFD0", endColor="#FFFFFF00"),
    ], [
        obj("Sparks", [particles(sprite="GameSprites[Spark]", burst=14, lifetime=[0.3, 0.6], speed=[2, 4],
                                 spread=360, startSize=0.14, endSize=0.0, startColor="#FFE08A",
                                 endColor="#FFB04A00")]),
    ])


def tutorial_hand():
    return obj("TutorialHand", [comp("Tuts", hand="Hand")], [
        obj("Hand", [sprite("GameSprites[Hand]", ORDER_HAND)]),
    ])


# The stage backdrop. Its size comes from `scale` (the square sprite is one unit); the stage generator
# overrides scale, colours and label offset per stage.
STAGE_WIDTH = 6.0


def stage_backdrop():
    return obj("StageBackdrop", [
        comp("SpriteRenderer", sprite="BackdropSprites[Backdrop]", sharedMaterial="Gradient", sortingOrder=-99),
        comp("BoxCollider2D", size=[1, 1], isTrigger=True),
        comp("Background", scale=[STAGE_WIDTH, 9.6], offsetY=-0.6, txtLevelOffsetY=0.75,
             topColor="#FFFFFF", botColor="#FFFFFF", txtLevel="TextLevel", clouds=["Cloud0", "Cloud1", "Cloud2"]),
    ], [
        obj("Cloud0", [sprite("BackdropSprites[Cloud0]", -98, color="#FFFFFF80")]),
        obj("Cloud1", [sprite("BackdropSprites[Cloud1]", -96)]),
        obj("Cloud2", [sprite("BackdropSprites[Cloud2]", -97)]),
        {"name": "TextLevel", "active": False,
         "rect": {"sizeDelta": [5, 3], "anchoredPosition": [0, 0]},
         "components": [comp("TextMesh", text="", fontSize=2.4, color="#FFFFFFD8", bold=True, sortingOrder=-95)]},
    ], layer="Background", scale=(STAGE_WIDTH, 9.6))


# --- obstacles ----------------------------------------------------------------------------------------------

def spike_ball():
    return obj("ObstSpikeBall", [
        sprite("ObstacleSprites[SpikeBall]", ORDER_OBSTACLE),
        comp("CircleCollider2D", radius=0.27, bounciness=0.2, friction=0.3),
        comp("Rigidbody2D", bodyType="Kinematic", gravityScale=0.25, mass=1.0, useFullKinematicContacts=True),
        comp("AutoDropObst", view=".", rb2D=".", activeRange=[-5, 7.5]),
    ])


def crate():
    return obj("ObstCrate", [
        sprite("ObstacleSprites[Crate]", ORDER_OBSTACLE),
        comp("BoxCollider2D", size=[0.56, 0.56], friction=0.5, bounciness=0.1),
        comp("Rigidbody2D", bodyType="Kinematic", gravityScale=0.3, mass=0.6, linearDrag=0.3,
             useFullKinematicContacts=True),
        comp("PassiveObst", view=".", rb2D="."),
    ])


def orb():
    return obj("ObstOrb", [
        sprite("ObstacleSprites[Orb]", ORDER_OBSTACLE, color="#FF7A7A"),
        comp("CircleCollider2D", radius=0.25, friction=0.2, bounciness=0.45),
        comp("Rigidbody2D", bodyType="Kinematic", gravityScale=0.25, mass=0.4, linearDrag=0.2,
             useFullKinematicContacts=True),
        comp("PassiveObst", view=".", rb2D="."),
    ])


def block():
    return obj("ObstBlock", [
        sprite("ObstacleSprites[Block]", ORDER_OBSTACLE - 1, drawMode="Sliced", size=[1, 1]),
        comp("BoxCollider2D", size=[1, 1], friction=0.4),
        kinematic(),
        comp("StaticObst", view="."),
    ])


def bar():
    return obj("ObstBar", [
        sprite("ObstacleSprites[Bar]", ORDER_OBSTACLE, drawMode="Sliced", size=[2, 0.28]),
        comp("BoxCollider2D", size=[2, 0.28], friction=0.6),
        kinematic(),
        comp("MoveObst", view=".", moveTarget=[0, 0], moveTime=1.0, canStop=False, loop=1, ease="OutQuad",
             loopType="Yoyo", activeRange=[-5, 6.5]),
    ])


def saw():
    return obj("ObstSaw", [
        sprite("ObstacleSprites[Saw]", ORDER_OBSTACLE),
        comp("CircleCollider2D", radius=0.33),
        kinematic(),
        comp("MoveObst", view=".", moveTarget=[3.6, 0], moveTime=1.4, canStop=True, loop=-1, ease="InOutSine",
             loopType="Yoyo", activeRange=[-5, 9]),
    ])


def cannon():
    # The cannon's box is a trigger: shots leave from inside it without being pushed back, and a cannon
    # always stands at the edge, out of the balloon's way.
    return obj("ObstCannon", [
        sprite("ObstacleSprites[Cannon]", ORDER_OBSTACLE),
        comp("BoxCollider2D", size=[0.8, 0.4], offset=[-0.32, 0], isTrigger=True),
        kinematic(),
        comp("ObstShooter", view=".", projectilePrefab="ObstPellet", fireRate=1.5, force=90, shootAngle=-30,
             activeRange=[-3, 7]),
    ])


def pellet():
    return obj("ObstPellet", [
        sprite("ObstacleSprites[Pellet]", ORDER_PROJECTILE),
        comp("CircleCollider2D", radius=0.12, bounciness=0.5, friction=0.1),
        comp("Rigidbody2D", bodyType="Dynamic", gravityScale=0, mass=0.4, useFullKinematicContacts=True),
        comp("ProjectileObst", view=".", rb2D="."),
    ])


OBSTACLE_PREFABS = {
    "ObstSpikeBall": spike_ball, "ObstCrate": crate, "ObstOrb": orb, "ObstBlock": block, "ObstBar": bar,
    "ObstSaw": saw, "ObstCannon": cannon, "ObstPellet": pellet,
}


def prefabs(written):
    """Writes the templates; returns {address: relative file}."""
    out = {}

    def put(address, value, folder="prefabs/game/"):
        rel = folder + address + ".json"
        write_json(rel, value, written)
        out[address] = rel

    put("Balloon", balloon())
    put("Protector", protector())
    put("Shield", pickup("Shield", "Shield", "ShieldPickup", buffSpeed=100.0, buffDuration=3))
    put("Bomb", pickup("Bomb", "ShockWave", "BombPickup", force=100.0))
    put("BurstVFX", burst_vfx(), "prefabs/game/vfx/")
    put("ShieldVFX", shield_vfx(), "prefabs/game/vfx/")
    put("BombVFX", bomb_vfx(), "prefabs/game/vfx/")
    put("DestroyObstVFX", destroy_obst_vfx(), "prefabs/game/vfx/")
    put("TutorialHand", tutorial_hand())
    put("StageBackdrop", stage_backdrop())
    for address, make in OBSTACLE_PREFABS.items():
        put(address, make(), "prefabs/game/obstacles/")
    return out
