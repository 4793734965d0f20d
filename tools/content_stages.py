"""The stage templates: "StartStage0001", "EmptyStage" and "Stage0001".."Stage0040", laid out from the
pattern list at the bottom of this file. Run through tools/gen_content.py; the layout rules are in
docs/content-formats.md, "Stage templates".

Numbers to keep in mind while editing patterns (world units, +y up, x 0 is the balloon's column):
- the view is 5.4 x 9.6; the balloon stands 2.4 above the bottom edge, so an obstacle is on screen from
  about 7.2 above the balloon down to 2.4 below it;
- the protector's centre stays within x -1.86..1.86 (its margin is its own size);
- anything whose path crosses |x| < 0.6 at the balloon's height reaches the balloon;
- activation bands are measured from the balloon: [-5, 7.5] wakes an obstacle just above the top edge.
"""

import random

from content_lib import write_json
from content_prefabs import STAGE_WIDTH, comp, obj

BACKDROP_SCALE_CHILD = 1.0 / 1.65
CLOUD_SPRITE_H = 1.7          # BackdropSprites[Cloud*] height in world units before the 1/1.65 child scale
CLOUD_OFFSET_Y = -0.6         # Background.offsetY: the cloud band straddles the seam between stages
LABEL_ABOVE_CENTRE = 1.2      # where the level number sits, world units above the stage's centre

ORB_COLOURS = ["#FF7A7A", "#7AC8FF", "#FFD24A", "#8AE07A", "#D08AFF", "#FFA05A"]

# Where the start stage's first crate waits: 3 units above the balloon (which stands on the first checkpoint,
# y -2.4), so at the start stage's speed of 1 (50 / 65 units a second) it reaches the balloon in about 3 s.
START_CRATE_Y = 0.6
# A cannon on the start stage (side, height, angle, seconds between shots, force): its shots come at the
# balloon from the side, under a protector that is not moved, so a run cannot be won without playing.
START_CANNON = ("L", 2.2, -30, 2.0, 70)


class Stage:
    def __init__(self, name, height, colours, level_id=None, night=False):
        self.name = name
        self.h = height
        self.top, self.bot = colours
        self.night = night
        self.obstacles = []
        self.counts = {}
        self.booster = None
        self.decor = []
        self.checkpoints = [(0.0, -height / 4.0), (0.0, height / 4.0)]

    # --- obstacles -----------------------------------------------------------------------------------
    def _add(self, prefab, stem, x, y, components=None, rot=None):
        n = self.counts.get(stem, 0) + 1
        self.counts[stem] = n
        o = obj(stem + str(n), components, pos=(x, y), rot=rot, prefab=prefab)
        self.obstacles.append(o)
        return o

    def drop(self, x, y, band=None, gravity=None):
        comps = []
        if band:
            comps.append(comp("AutoDropObst", activeRange=list(band)))
        if gravity is not None:
            comps.append(comp("Rigidbody2D", gravityScale=gravity))
        return self._add("ObstSpikeBall", "Drop", x, y, comps or None)

    def crate(self, x, y, rot=None):
        return self._add("ObstCrate", "Crate", x, y, rot=rot)

    def orb(self, x, y, colour=None):
        comps = [comp("SpriteRenderer", color=colour)] if colour else None
        return self._add("ObstOrb", "Orb", x, y, comps)

    def block(self, x, y, w, h, rot=None):
        return self._add("ObstBlock", "Block", x, y, [
            comp("SpriteRenderer", size=[round(w, 3), round(h, 3)]),
            comp("BoxCollider2D", size=[round(w, 3), round(h, 3)])], rot=rot)

    def bar(self, x, y, w, move, time, loop=1, loop_type="Yoyo", ease="OutQuad", can_stop=False,
            band=(-5, 6.5)):
        return self._add("ObstBar", "Bar", x, y, [
            comp("SpriteRenderer", size=[round(w, 3), 0.28]),
            comp("BoxCollider2D", size=[round(w, 3), 0.28]),
            comp("MoveObst", moveTarget=[round(move[0], 3), round(move[1], 3)], moveTime=time, loop=loop,
                 loopType=loop_type, ease=ease, canStop=can_stop, activeRange=list(band))])

    def saw(self, x, y, move, time, loop=-1, can_stop=True, band=(-5, 9), ease="InOutSine"):
        return self._add("ObstSaw", "Saw", x, y, [
            comp("MoveObst", moveTarget=[round(move[0], 3), round(move[1], 3)], moveTime=time, loop=loop,
                 loopType="Yoyo", ease=ease, canStop=can_stop, activeRange=list(band))])

    def cannon(self, side, y, angle, rate, force, band=(-3, 7)):
        x = -2.1 if side == "L" else 2.1
        shoot = angle if side == "L" else 180 - angle
        return self._add("ObstCannon", "Cannon", x, y, [
            comp("ObstShooter", fireRate=rate, force=force, shootAngle=shoot, activeRange=list(band))],
            rot=shoot)

    def slot(self, kind, x, y):
        self.booster = ({"shield": 1, "bomb": 3, "random": 4}[kind], x, y)

    # --- output --------------------------------------------------------------------------------------
    def label_offset(self):
        """Background.txtLevelOffsetY that puts the level number LABEL_ABOVE_CENTRE above the centre.

        The backdrop anchors its label at (cloud 0's local x, txtLevelOffsetY - cloud 0's local y), in the
        backdrop's local space (world / scale); cloud 0 sits 0.85 above cloud 1, which sits on the top edge."""
        h1 = CLOUD_SPRITE_H * BACKDROP_SCALE_CHILD
        cloud0_world = (self.h + h1) * 0.5 + CLOUD_OFFSET_Y + 0.35 + 0.5
        return round(LABEL_ABOVE_CENTRE / self.h + cloud0_world / self.h, 4)

    def build(self):
        backdrop = obj("Background", [
            comp("Background", scale=[STAGE_WIDTH, self.h], offsetY=CLOUD_OFFSET_Y,
                 txtLevelOffsetY=self.label_offset(), topColor=self.top, botColor=self.bot),
        ], prefab="StageBackdrop", scale=(STAGE_WIDTH, self.h))
        children = [backdrop]
        cps = []
        for i, (x, y) in enumerate(self.checkpoints):
            name = "CheckPoint" + str(i + 1)
            cps.append(name)
            children.append(obj(name, [comp("CheckPoint")], pos=(x, y)))
        stage_fields = {"background": "Background", "rb2D": ".", "checkPoints": cps,
                        "obstacles": ["Obstacles/" + o["name"] for o in self.obstacles],
                        "isHasBooster": self.booster is not None, "boosterPos": None, "booster": 0}
        if self.booster:
            kind, bx, by = self.booster
            children.append(obj("BoosterSlot", pos=(bx, by)))
            stage_fields["boosterPos"] = "BoosterSlot"
            stage_fields["booster"] = kind
        if self.obstacles:
            children.append(obj("Obstacles", children=self.obstacles))
        if self.decor:
            children.append(obj("Decor", children=self.decor))
        return obj(self.name, [
            comp("Rigidbody2D", bodyType="Kinematic", gravityScale=0),
            comp("Stage", **stage_fields),
        ], children)

    def sprite_decor(self, name, picture, x, y, scale=1.0, colour="#FFFFFF", order=-95):
        self.decor.append(obj(name, [comp("SpriteRenderer", sprite="BackdropSprites[" + picture + "]",
                                          sortingOrder=order, color=colour)], pos=(x, y), scale=(scale, scale)))

    def puffies(self, seed, count=4, colour="#FFFFFFB0"):
        """Small clouds drifting in the backdrop, kept to the sides so they never hide an obstacle's path."""
        rng = random.Random(seed)
        for i in range(count):
            side = -1 if i % 2 == 0 else 1
            x = side * rng.uniform(1.5, 2.4)
            y = -self.h / 2 + (i + 0.5) * self.h / count + rng.uniform(-0.6, 0.6)
            self.sprite_decor("Puffy" + str(i + 1), "Puffy", x, y, rng.uniform(0.7, 1.1), colour)

    def twinkles(self, seed, count=9):
        rng = random.Random(seed)
        for i in range(count):
            x = rng.uniform(-2.6, 2.6)
            y = rng.uniform(-self.h / 2 + 0.5, self.h / 2 - 0.5)
            s = rng.uniform(0.5, 1.0)
            self.decor.append(obj("Twinkle" + str(i + 1), [
                comp("SpriteRenderer", sprite="BackdropSprites[Twinkle]", sortingOrder=-95,
                     color="#FFFFFF" + "%02X" % int(90 + 90 * s))], pos=(x, y), scale=(s, s)))


# --- patterns ------------------------------------------------------------------------------------------------

def crowd(st, y, rows, cols, kind="crate", x0=0.0, dx=0.6, dy=0.62, seed=0):
    rng = random.Random(seed)
    for r in range(rows):
        for c in range(cols):
            x = x0 + (c - (cols - 1) / 2.0) * dx + (dx / 4 if r % 2 else 0)
            yy = y + r * dy
            if kind == "crate":
                st.crate(round(x, 2), round(yy, 2), rot=rng.choice([0, 0, 8, -8]))
            else:
                st.orb(round(x, 2), round(yy, 2), ORB_COLOURS[(r * cols + c + seed) % len(ORB_COLOURS)])


def rain(st, y0, y1, n, spread=0.45, seed=0, band=None):
    rng = random.Random(seed)
    for i in range(n):
        t = i / max(1, n - 1)
        st.drop(round(rng.uniform(-spread, spread), 2), round(y0 + (y1 - y0) * t, 2), band=band)


def decoys(st, y, xs, band=None):
    for x in xs:
        st.drop(x, y, band=band)


def gate(st, y, band_top=5.5, half=2.4, open_by=2.3, time=0.9):
    """Two bars meeting in the middle that slide apart when the balloon comes within band_top."""
    st.bar(-half / 2, y, half, (-open_by, 0), time, band=(-5, band_top))
    st.bar(half / 2, y, half, (open_by, 0), time, band=(-5, band_top))


def hopper(st, y, drops=3, band_top=5.0, spread=0.7):
    """A closed gate holding spike balls; the balls drop onto it first and pour through when it opens."""
    gate(st, y, band_top=band_top)
    for i in range(drops):
        x = -spread + 2 * spread * i / max(1, drops - 1)
        st.drop(round(x, 2), round(y + 0.5 + 0.35 * (i % 2), 2), band=(-5, 12))


def funnel(st, y, drops=3, seed=0):
    """Two ramps sloping to the middle; spike balls dropped on them roll towards the balloon's column."""
    st.block(-1.95, y, 1.8, 0.3, rot=-24)
    st.block(1.95, y, 1.8, 0.3, rot=24)
    rng = random.Random(seed)
    for i in range(drops):
        side = -1 if i % 2 == 0 else 1
        st.drop(round(side * rng.uniform(1.6, 2.2), 2), round(y + 1.0 + 0.9 * i, 2), band=(-5, 9))


def side_sweepers(st, y, sides="LR", orbs=2, time=1.1, seed=0):
    """Bars sweeping in from the edges (never into the middle) that knock orbs towards the balloon."""
    for k, side in enumerate(sides):
        s = -1 if side == "L" else 1
        st.bar(s * 2.35, y, 1.4, (-s * 0.85, 0), time, loop=-1, ease="InOutSine", band=(-5, 9))
        for i in range(orbs):
            st.orb(s * 1.05, round(y + 0.45 + 0.55 * i, 2), ORB_COLOURS[(seed + k * 2 + i) % len(ORB_COLOURS)])


# The fastest scroll any level reaches (speed 2.56 plus the stage increases, x 50 / 65), world units per second.
FASTEST_SCROLL = 2.3
# A mover that crosses the balloon's column finishes that far above the balloon, world units.
MOVER_CLEARANCE = 2.5


def crossing_saw(st, y, time=0.7, start_left=True, passes=3, band_top=7.5):
    """A saw sweeping across the balloon's column a few times as it comes into view, ending at the far side:
    it knocks about whatever it meets. It finishes its sweeps well above the balloon even at the fastest
    scroll, and nothing stops it on the way: a bump from a crate must not leave it in the balloon's column."""
    assert passes % 2 == 1, "an odd number of passes ends at the far side"
    assert band_top - passes * time * FASTEST_SCROLL >= MOVER_CLEARANCE, "the sweep would still cross the balloon"
    if start_left:
        st.saw(-1.8, y, (3.6, 0), time, loop=passes, can_stop=False, band=(-5, band_top))
    else:
        st.saw(1.8, y, (-3.6, 0), time, loop=passes, can_stop=False, band=(-5, band_top))


def corridor(st, y0, y1, half=1.35):
    mid, length = (y0 + y1) / 2, y1 - y0
    st.block(-half - 0.2, mid, 0.4, length)
    st.block(half + 0.2, mid, 0.4, length)


def zigzag(st, y0, n, dy=0.9, reach=0.55, band=(-5, 8)):
    """Spike balls falling alternately just left and right of the column: each one half in the way."""
    for i in range(n):
        st.drop(round((reach if i % 2 else -reach) * (0.8 + 0.2 * (i % 3)), 2), round(y0 + i * dy, 2), band=band)


def ledges(st, y, crates=2):
    """Stone ledges out from both walls with crates on them that a bump sends down into the middle."""
    for side in (-1, 1):
        st.block(side * 2.3, y, 1.1, 0.3)
        for i in range(crates):
            st.crate(round(side * (2.05 - 0.5 * i), 2), round(y + 0.45, 2))


def pyramid(st, y, rows=3, dx=0.56, dy=0.5, seed=0):
    """Orbs stacked in a triangle over the column, the widest row lowest."""
    for r in range(rows):
        n = rows - r
        for c in range(n):
            x = (c - (n - 1) / 2.0) * dx
            st.orb(round(x, 2), round(y + r * dy, 2), ORB_COLOURS[(r + c + seed) % len(ORB_COLOURS)])


def crossfire(st, y, rate=1.5, force=90, angle=-28, band=(-3, 7)):
    """Two cannons at one height, one from each wall."""
    st.cannon("L", y, angle, rate, force, band=band)
    st.cannon("R", y, angle, rate, force, band=band)


def shower(st, y0, y1, n, spread=1.6, seed=0):
    """A wide rain: spike balls over the whole width, some in the column."""
    rain(st, y0, y1, n, spread=spread, seed=seed)


def tower(st, y, n=4, dy=0.62):
    """Spike balls stacked straight above the balloon, waking one after the other as they come near."""
    for i in range(n):
        st.drop(round(0.06 * (1 if i % 2 else -1), 2), round(y + i * dy, 2), band=(-5, 6.5 + 0.4 * i))


def wall(st, y, cols=5, dx=0.6):
    """A row of crates across the screen: a gap has to be pushed open."""
    for c in range(cols):
        st.crate(round((c - (cols - 1) / 2.0) * dx, 2), round(y, 2), rot=8 if c % 2 else 0)


# --- palettes: the course runs from dawn through day and sunset into the night ------------------------------

def mix(a, b, t):
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02X" % round(x + (y - x) * t) for x, y in zip(ca, cb))


# (top, bottom) at key stages; stages between blend.
KEYS = [
    (0, ("#9FD8FF", "#FFD6E8")),   # dawn
    (8, ("#6EC3FF", "#CFF0FF")),   # morning
    (16, ("#3FA9F5", "#A8F0E0")),  # midday
    (24, ("#5A8CE0", "#FFE0A0")),  # afternoon
    (30, ("#7A5AC8", "#FFA070")),  # sunset
    (35, ("#2A2A78", "#C05A9A")),  # dusk
    (40, ("#0E1240", "#3A2A7A")),  # night
    (46, ("#0C3A4E", "#2AAE8E")),  # aurora
    (50, ("#3A2A6A", "#FF8A6A")),  # before dawn
    (56, ("#FF9A5A", "#FFE6A8")),  # desert morning
    (60, ("#B04A7A", "#FFC07A")),  # desert dusk
    (64, ("#1A0A3A", "#6A2A8A")),  # deep space
]


def palette(i):
    for (a, ca), (b, cb) in zip(KEYS, KEYS[1:]):
        if a <= i <= b:
            t = (i - a) / float(b - a)
            return mix(ca[0], cb[0], t), mix(ca[1], cb[1], t)
    return KEYS[-1][1]


# --- the stages ----------------------------------------------------------------------------------------------

def stage_list():
    S = []

    def new(i, h=9.6):
        night = 33 <= i <= 48 or i >= 58
        st = Stage("Stage%04d" % i, h, palette(i), night=night)
        if night:
            st.twinkles(i, 6 + (i % 8))
        elif i > 3:
            st.puffies(i, 3, "#FFFFFF80")
        S.append(st)
        return st

    # 1-3: the first level. Stage 1 holds the shield the first booster hint points at; its checkpoints sit
    # so that the shield's rush (four checkpoint reaches at speed 100) ends inside the stage, about two units
    # below its top, with nothing in the balloon's column from there on: the course slows down onto a clear
    # sky. The crates in the column are on screen when the shield is taken, so its start clears them.
    # Stage 2 holds the bomb of the second hint, with a crowd coming into view behind it for the bomb to
    # clear. Where the protector took the shield (high up) the course stays empty when the rush ends: its
    # collider comes back there, and anything it came back inside would be flung about. Spike balls come only
    # in stage 3, well after the rush, so none can fall at the rushed speed.
    st = new(1, 12.0)
    st.checkpoints = [(0.0, -5.8), (0.0, -5.6), (0.0, -1.0), (0.0, 0.6), (0.0, 1.8), (0.0, 3.0)]
    # The slot comes into reach only once the balloon is in the stage (the hint needs the pickup still there)
    # and shows near the top of the screen then.
    st.slot("shield", 1.3, 0.9)
    st.crate(-0.15, -1.2)
    st.crate(0.3, -0.2, rot=8)
    st.crate(-1.7, 2.2)
    st.crate(1.75, 3.4, rot=-8)
    st.puffies(1, 5)

    st = new(2)
    # The bomb shows at the top of the screen as the balloon enters the stage, so it is still there for
    # the second hint, with the crowd right behind it.
    st.slot("bomb", -1.0, 1.9)
    crowd(st, 2.5, 2, 3, kind="orb", dx=0.62, dy=0.7, seed=2)
    st.crate(1.6, 4.0)
    st.crate(0.1, 4.4)
    st.puffies(2, 4)

    st = new(3)
    st.crate(0.2, -2.6)
    decoys(st, 0.4, [-1.4, 1.4])
    st.drop(0.05, 2.6, band=(-5, 7))
    st.crate(-0.3, 3.9)
    st.puffies(3, 4)

    st = new(4)
    rain(st, 0.0, 4.2, 4, spread=0.4, seed=4)
    st.crate(1.1, 1.0)

    # 5-10: one new idea each: an opening wall, a shooter, a crowd, sweepers, ramps, a hopper.
    st = new(5)
    gate(st, 1.8)
    st.crate(-0.3, 3.2)
    st.crate(0.3, 3.6)

    st = new(6)
    st.cannon("L", 2.0, -30, 1.7, 80)
    st.crate(0.2, -0.2)
    st.crate(-0.2, 3.6)

    st = new(7)
    crowd(st, 0.8, 2, 3, kind="crate", seed=7)
    st.slot("bomb", -1.1, -1.2)

    st = new(8)
    side_sweepers(st, 1.4, "LR", orbs=2, seed=8)

    st = new(9)
    funnel(st, 1.6, drops=3, seed=9)

    st = new(10)
    hopper(st, 1.4, drops=3)
    st.slot("bomb", 1.0, -1.6)

    # 11-20: ideas combined, a little denser.
    st = new(11)
    crossing_saw(st, 1.6)
    st.crate(0.3, 3.8)

    st = new(12)
    st.cannon("L", 0.8, -25, 1.5, 85)
    st.cannon("R", 3.2, -25, 1.5, 85)

    st = new(13)
    rain(st, 0.0, 4.3, 6, spread=0.5, seed=13)
    decoys(st, 2.0, [-1.6, 1.6])

    st = new(14)
    crowd(st, 0.6, 3, 3, kind="orb", seed=14)
    st.slot("bomb", 1.2, -1.6)

    st = new(15)
    gate(st, 1.2)
    crowd(st, 1.7, 2, 3, kind="crate", dy=0.6, seed=15)

    st = new(16)
    side_sweepers(st, 1.0, "LR", orbs=2, seed=16)
    st.drop(0.1, 4.0)

    st = new(17)
    corridor(st, -1.0, 3.4)
    rain(st, 0.6, 4.2, 4, spread=0.5, seed=17)

    st = new(18)
    st.cannon("L", 3.0, -32, 1.4, 85)
    crowd(st, 0.4, 2, 2, kind="crate", seed=18)

    st = new(19)
    crossing_saw(st, 0.6, start_left=True)
    crossing_saw(st, 3.4, start_left=False)

    st = new(20)
    hopper(st, 0.4, drops=2)
    hopper(st, 2.8, drops=3, band_top=4.2)
    st.slot("bomb", -1.2, -1.8)

    # 21-30: taller stages, two threats at a time.
    st = new(21, 12.0)
    rain(st, -0.5, 5.2, 6, spread=0.5, seed=21)
    st.cannon("L", 3.6, -30, 1.5, 90)

    st = new(22, 12.0)
    crowd(st, 0.0, 3, 3, kind="crate", seed=22)
    side_sweepers(st, 3.4, "LR", orbs=1, seed=22)

    st = new(23, 12.0)
    funnel(st, 0.6, drops=3, seed=23)
    st.slot("bomb", 1.1, -3.0)
    st.crate(0.0, 4.6)

    st = new(24, 12.0)
    st.cannon("L", 0.0, -28, 1.5, 90)
    st.cannon("R", 2.4, -28, 1.5, 90)
    crossing_saw(st, 4.4)

    st = new(25, 12.0)
    hopper(st, 0.6, drops=3)
    st.cannon("R", 3.8, -30, 1.4, 90)

    st = new(26, 12.0)
    crowd(st, -0.4, 4, 3, kind="orb", dy=0.58, seed=26)
    rain(st, 3.6, 5.2, 3, spread=0.4, seed=26)

    st = new(27, 12.0)
    corridor(st, -2.0, 4.0, half=1.45)
    st.cannon("L", 1.0, -30, 1.4, 90)
    st.cannon("R", 3.6, -30, 1.4, 90)

    st = new(28, 12.0)
    crossing_saw(st, 0.4)
    crowd(st, 2.6, 2, 2, kind="crate", seed=28)
    crossing_saw(st, 4.8, start_left=False)

    st = new(29, 12.0)
    gate(st, -1.6)
    crowd(st, -1.1, 2, 3, kind="crate", seed=29)
    st.cannon("R", 2.2, -30, 1.4, 90)
    rain(st, 4.2, 5.4, 2, spread=0.35, seed=29)

    st = new(30, 12.0)
    rain(st, -1.0, 5.4, 8, spread=0.55, seed=30)
    st.slot("bomb", -1.0, -3.4)

    # 31-40: the hardest: dense mixes, faster shots, several hoppers.
    st = new(31, 12.0)
    side_sweepers(st, -0.6, "LR", orbs=2, seed=31)
    st.cannon("L", 2.6, -30, 1.3, 95)
    rain(st, 4.0, 5.4, 2, spread=0.3, seed=31)

    st = new(32, 12.0)
    crowd(st, -0.8, 3, 3, kind="crate", seed=32)
    crossing_saw(st, 2.8)
    st.drop(0.0, 5.0)

    st = new(33, 12.0)
    hopper(st, 0.0, drops=3)
    hopper(st, 3.4, drops=3, band_top=4.0)
    st.slot("bomb", 1.1, -3.2)

    st = new(34, 12.0)
    st.cannon("L", -0.6, -26, 1.2, 100)
    st.cannon("R", 1.4, -26, 1.2, 100)
    st.cannon("L", 3.6, -34, 1.2, 100)
    crowd(st, 4.2, 1, 2, kind="orb", seed=34)

    st = new(35, 14.4)
    funnel(st, -1.6, drops=4, seed=35)
    crowd(st, 1.8, 2, 3, kind="orb", seed=35)
    crossing_saw(st, 5.0)

    st = new(36, 14.4)
    corridor(st, -3.0, 5.0, half=1.4)
    rain(st, -1.8, 6.0, 8, spread=0.5, seed=36)
    st.cannon("R", 2.0, -30, 1.3, 95)

    st = new(37, 14.4)
    gate(st, -1.2)
    crowd(st, -0.7, 2, 3, kind="crate", seed=37)
    side_sweepers(st, 2.6, "LR", orbs=2, seed=37)
    st.cannon("L", 5.4, -30, 1.2, 100)
    st.slot("bomb", -1.0, -4.4)

    st = new(38, 14.4)
    crossing_saw(st, -1.8)
    hopper(st, 1.2, drops=3)
    crossing_saw(st, 4.6, start_left=False)
    st.drop(0.2, 6.4)

    st = new(39, 14.4)
    st.cannon("L", -2.0, -28, 1.2, 100)
    st.cannon("R", 0.0, -28, 1.2, 100)
    crowd(st, 1.6, 3, 3, kind="crate", seed=39)
    rain(st, 4.6, 6.4, 3, spread=0.45, seed=39)

    st = new(40, 14.4)
    funnel(st, -2.4, drops=4, seed=40)
    hopper(st, 1.0, drops=3)
    side_sweepers(st, 3.8, "LR", orbs=2, seed=40)
    st.cannon("R", 5.6, -30, 1.1, 105)
    st.slot("bomb", 1.2, -4.8)

    # 41-52: new shapes, one at a time, then with what came before.
    st = new(41, 12.0)
    zigzag(st, -1.0, 5)
    st.crate(1.5, 3.8)
    st.crate(-1.5, 4.4)

    st = new(42, 12.0)
    ledges(st, -0.6)
    ledges(st, 3.2)
    st.drop(0.0, 5.0)

    st = new(43, 12.0)
    pyramid(st, -0.4, rows=3, seed=43)
    st.cannon("R", 3.6, -30, 1.5, 90)

    st = new(44, 12.0)
    crossfire(st, 1.4)
    st.drop(0.1, 4.6)
    st.slot("bomb", 1.0, -3.4)

    st = new(45, 12.0)
    shower(st, -1.2, 5.2, 8, seed=45)

    st = new(46, 12.0)
    tower(st, 0.4, 4)
    decoys(st, 3.6, [-1.4, 1.4])

    # A shield, set up as in the first level: the sweepers come first, the pickup sits above them, and
    # four checkpoints above the pickup end its rush inside the stage, a little below its top (what
    # follows it holds no spike ball in the column: docs/levels.md).
    st = new(47, 12.0)
    side_sweepers(st, -3.8, "LR", orbs=1, seed=47)
    side_sweepers(st, -1.0, "LR", orbs=2, seed=48)
    st.slot("shield", 1.2, 1.6)
    st.checkpoints = [(0.0, -5.8), (0.0, -5.6), (0.0, 2.2), (0.0, 2.8), (0.0, 3.4), (0.0, 4.0)]

    st = new(48, 12.0)
    gate(st, -0.4)
    rain(st, 1.6, 5.2, 4, spread=0.5, seed=48)

    st = new(49, 12.0)
    funnel(st, -0.8, drops=3, seed=49)
    crossing_saw(st, 3.4, start_left=False)

    st = new(50, 12.0)
    hopper(st, -0.4, drops=3)
    crowd(st, 2.6, 2, 3, kind="crate", seed=50)
    st.slot("bomb", -1.1, -3.6)

    st = new(51, 12.0)
    corridor(st, -2.4, 4.4, half=1.45)
    st.cannon("L", 0.6, -30, 1.4, 90)
    pyramid(st, 2.6, rows=2, seed=51)

    st = new(52, 12.0)
    wall(st, -0.2)
    wall(st, 2.6, cols=4)
    st.drop(0.0, 5.2)

    # 53-64: the hardest: two or three of the new shapes at once, faster shots.
    st = new(53, 14.4)
    pyramid(st, -2.0, rows=3, seed=53)
    side_sweepers(st, 1.6, "LR", orbs=2, seed=53)
    st.drop(0.0, 5.6)

    st = new(54, 14.4)
    zigzag(st, -2.4, 4)
    crossfire(st, 2.2, rate=1.3, force=95)
    st.slot("bomb", -1.1, -5.0)

    st = new(55, 14.4)
    tower(st, -2.0, 3)
    gate(st, 1.6)
    crowd(st, 2.2, 2, 2, kind="orb", seed=55)

    st = new(56, 14.4)
    crowd(st, -2.6, 2, 3, kind="crate", seed=56)
    rain(st, 0.6, 3.6, 4, spread=0.5, seed=56)
    st.cannon("R", 5.0, -28, 1.3, 95)

    st = new(57, 14.4)
    funnel(st, -2.6, drops=3, seed=57)
    funnel(st, 2.4, drops=3, seed=58)

    st = new(58, 14.4)
    shower(st, -2.8, 2.0, 6, seed=58)
    side_sweepers(st, 3.6, "LR", orbs=2, seed=58)

    st = new(59, 14.4)
    hopper(st, -2.4, drops=3)
    hopper(st, 1.4, drops=3, band_top=4.2)
    st.cannon("L", 4.8, -30, 1.2, 100)

    st = new(60, 14.4)
    crossing_saw(st, -2.6)
    crowd(st, 0.0, 2, 3, kind="crate", seed=60)
    crossing_saw(st, 3.8, start_left=False)
    st.slot("bomb", 1.1, -5.2)

    st = new(61, 14.4)
    corridor(st, -4.0, 4.0, half=1.4)
    tower(st, -1.8, 4)
    st.cannon("R", 2.4, -30, 1.3, 95)

    st = new(62, 14.4)
    wall(st, -2.4)
    crossfire(st, 0.6, rate=1.3, force=95)
    wall(st, 3.6, cols=4)

    st = new(63, 14.4)
    funnel(st, -3.0, drops=3, seed=63)
    side_sweepers(st, 0.6, "LR", orbs=2, seed=63)
    st.cannon("L", 3.4, -30, 1.2, 100)
    rain(st, 5.0, 6.2, 2, spread=0.4, seed=63)

    st = new(64, 14.4)
    crossfire(st, -2.2, rate=1.2, force=100)
    hopper(st, 0.6, drops=3)
    pyramid(st, 3.0, rows=2, seed=64)
    crossing_saw(st, 5.6, start_left=False, band_top=8.5)
    st.slot("bomb", -1.2, -5.6)
    return S


def special_stages():
    # The start stage is what every run and every retry begins with: a bright morning with a sun, hills
    # and a first crate coming straight down at the balloon three seconds after the run starts, the thing the
    # sideways hint has just shown how to push away; two orbs follow before the level's own stages.
    start = Stage("StartStage0001", 9.6, ("#8FD3FF", "#FFE6F0"))
    start.checkpoints = [(0.0, -2.4), (0.0, 2.4)]
    start.sprite_decor("Sun", "Sun", -1.55, 3.2, 1.3, "#FFFFFF")
    start.sprite_decor("HillBack", "Hill", 0.9, -4.1, 1.1, "#B8E6A8")
    start.sprite_decor("HillFront", "Hill", -1.0, -4.5, 1.0, "#8FD68A")
    start.puffies(7, 4)
    start.crate(0.05, START_CRATE_Y)
    start.orb(-0.35, 3.7, ORB_COLOURS[1])
    start.orb(0.4, 4.2, ORB_COLOURS[2])
    start.cannon(START_CANNON[0], START_CANNON[1], START_CANNON[2], START_CANNON[3], START_CANNON[4])
    empty = Stage("EmptyStage", 9.6, ("#0A0E30", "#1E1A50"), night=True)
    empty.twinkles(99, 12)
    return [start, empty]


def stages(written):
    """Writes every stage template; returns {address: relative file}."""
    out = {}
    for st in special_stages() + stage_list():
        rel = "prefabs/game/stages/" + st.name + ".json"
        write_json(rel, st.build(), written)
        out[st.name] = rel
    return out


def summary():
    rows = []
    for st in stage_list():
        kinds = {}
        for o in st.obstacles:
            kinds[o["prefab"]] = kinds.get(o["prefab"], 0) + 1
        rows.append((st.name, st.h, kinds, st.booster[0] if st.booster else 0))
    return rows
