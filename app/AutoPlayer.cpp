#include "app/AutoPlayer.h"

#include "engine/core/Engine.h"
#include "engine/core/FastCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Rect.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Navigator.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/Buff/Buff.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/Obstacle/MoveObst.h"
#include "game/Scripts/Game/Obstacle/ObstShooter.h"
#include "game/Scripts/Game/Obstacle/Obstacle.h"
#include "game/Scripts/Game/Obstacle/StaticObst.h"
#include "game/Scripts/Game/ProtectorController.h"
#include "game/Scripts/Game/Stage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace {

/// Step of the look-ahead, seconds.
constexpr float kPredictStep = 1.0f / 30.0f;
/// How close (beyond touching) a path may pass the balloon before it counts as a hit, world units.
constexpr float kHitMargin = 0.12f;
/// A stoppable sweeper is touched only this far from the balloon's column, world units.
constexpr float kSweeperStopX = 0.95f;
/// Seconds ahead the player watches for things about to hit the protector itself.
constexpr float kDeflectAhead = 0.6f;
/// Within this distance of the balloon a bounce off the protector is dangerous, world units.
constexpr float kDeflectRange = 2.6f;
/// How far a person's finger may miss the point it heads for, world units.
constexpr double kAimError = 0.12;

float Sign(float v) {
    return v < 0.0f ? -1.0f : 1.0f;
}

eng::Vec2 Normalized(eng::Vec2 v, eng::Vec2 fallback) {
    const float length = v.Length();
    return length > 1e-5f ? v / length : fallback;
}

/// Distance from a point to a box (0 inside it).
float BoxDistance(eng::Vec2 point, eng::Vec2 centre, eng::Vec2 half) {
    const float dx = std::max(std::fabs(point.x - centre.x) - half.x, 0.0f);
    const float dy = std::max(std::fabs(point.y - centre.y) - half.y, 0.0f);
    return std::sqrt(dx * dx + dy * dy);
}

/// Less than the gap, along one axis, between `point` and a box of half size `half` whose centre follows
/// centre + velocity t + acceleration t^2 / 2 for every t in [0, span]; 0 or less when they may meet along it
/// (also when a figure is not finite). Its margin is far beyond the rounding of the path's own steps.
float LeastAxisGap(float point, float centre, float velocity, float acceleration, float half, float span) {
    const float end = centre + velocity * span + acceleration * (0.5f * span * span);
    float lo = std::min(centre, end), hi = std::max(centre, end);
    if (acceleration != 0.0f) {
        const float turn = -velocity / acceleration;
        if (turn > 0.0f && turn < span) {
            const float at = centre + velocity * turn + acceleration * (0.5f * turn * turn);
            lo = std::min(lo, at);
            hi = std::max(hi, at);
        }
    }
    const float slack = 1e-3f + 1e-5f * (std::fabs(centre) + std::fabs(velocity) * span +
                                         std::fabs(acceleration) * span * span + std::fabs(point) + half);
    const float gap = std::max(point - (hi + half), (lo - half) - point) - slack;
    return std::isfinite(gap) ? gap : 0.0f;
}

struct Mover {
    const Obstacle* obstacle = nullptr;
    eng::Vec2 centre{};
    eng::Vec2 half{};
    eng::Vec2 velocity{};
    eng::Vec2 acceleration{};
    bool sweeper = false;

    eng::Vec2 At(float t) const { return centre + velocity * t + acceleration * (0.5f * t * t); }
    /// True when the box stays farther than `reach` from `point` over [0, span] (BoxDistance along the
    /// path never comes under it).
    bool StaysAway(eng::Vec2 point, float reach, float span) const {
        return LeastAxisGap(point.x, centre.x, velocity.x, acceleration.x, half.x, span) >= reach ||
               LeastAxisGap(point.y, centre.y, velocity.y, acceleration.y, half.y, span) >= reach;
    }
};

/// The point to head for on the way to `goal` without running into the obstacle first. When the straight
/// way passes through it, the protector goes round it on its own side: out to the side, down past it, then
/// underneath to the goal.
eng::Vec2 RoundObstacle(eng::Vec2 from, eng::Vec2 goal, eng::Vec2 centre, float reach) {
    const eng::Vec2 path = goal - from;
    const float length = path.Length();
    if (length < 1e-4f)
        return goal;
    const eng::Vec2 dir = path / length;
    const eng::Vec2 toCentre = centre - from;
    const float along = std::clamp(toCentre.x * dir.x + toCentre.y * dir.y, 0.0f, length);
    if ((centre - (from + dir * along)).Length() >= reach * 0.95f)
        return goal;
    const float clearance = reach + 0.3f;
    const float side = Sign(from.x - centre.x);
    const float sideX = centre.x + side * clearance;
    // Past it on the way down with room to spare: a falling thing gains on a protector just level with it.
    const float belowY = centre.y - clearance - 0.4f;
    if (from.y > belowY + 0.05f) {
        if (std::fabs(from.x - centre.x) < clearance - 0.05f)
            return {sideX, from.y};
        return {sideX, belowY};
    }
    return {goal.x, std::min(goal.y, belowY)};
}

struct Threat {
    Mover mover;
    float time = std::numeric_limits<float>::max();
};

} // namespace

AutoPlayer::AutoPlayer(eng::Engine& e, std::uint64_t seed, Profile how) : engine(&e), profile(how) {
    // Each seed plays a little differently: where it waits, how far it trusts the protector to reach, and
    // which way it pushes what comes straight down the middle.
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    waitOffsetX = (unit(rng) - 0.5f) * 0.8f;
    waitHeight = kWaitHeight + (unit(rng) - 0.5f) * 0.8f;
    reachSpeed = kReachSpeed * (0.75f + 0.5f * unit(rng));
    preferredSide = unit(rng) < 0.5f ? -1.0f : 1.0f;
    trace = std::getenv("BG_AUTOPLAY_TRACE") != nullptr;
    noise.seed(seed ^ 0x9E3779B97F4A7C15ull);
    reaction = profile.reactionMs / 1000.0;
    hook = e.AddHook(
        eng::FramePhase::LateUpdate, [this] { Think(); }, "autoplayer");
}

AutoPlayer::~AutoPlayer() {
    if (engine && hook)
        engine->RemoveHook(hook);
}

void AutoPlayer::Press(eng::Vec2 screen) {
    eng::Input::InjectPointerDown(screen, 0);
    fingerDown = true;
    fingerScreen = screen;
}

void AutoPlayer::MoveTo(eng::Vec2 screen) {
    const float w = static_cast<float>(eng::Screen::width());
    const float h = static_cast<float>(eng::Screen::height());
    screen.x = std::clamp(screen.x, 0.0f, std::max(0.0f, w - 1.0f));
    screen.y = std::clamp(screen.y, 0.0f, std::max(0.0f, h - 1.0f));
    if (screen == fingerScreen)
        return;
    eng::Input::InjectPointerMove(screen, 0);
    fingerScreen = screen;
}

void AutoPlayer::Lift() {
    eng::Input::InjectPointerUp(fingerScreen, 0);
    fingerDown = false;
}

void AutoPlayer::Steer(eng::Vec2 screen) {
    if (profile.reactionMs <= 0 && profile.fingerSpeed <= 0.0f) {
        MoveTo(screen);
        return;
    }
    // What the player acts on now is what it decided from the game as it was `reaction` ago.
    const double now = eng::Time::unscaledTime();
    seen.push_back({screen, now});
    while (seen.size() > 1 && seen[1].time <= now - reaction + 1e-9)
        seen.pop_front();
    if (seen.front().time > now - reaction + 1e-9)
        return; // nothing seen long enough ago yet: the finger stays
    eng::Vec2 goal = seen.front().target;
    if (profile.fingerSpeed > 0.0f) {
        const float scale = static_cast<float>(eng::Screen::width()) / kReferenceWidth;
        const float step = profile.fingerSpeed * scale * eng::Time::unscaledDeltaTime();
        const eng::Vec2 way = goal - fingerScreen;
        const float length = way.Length();
        if (length > step)
            goal = fingerScreen + way * (step / length);
    }
    MoveTo(goal);
}

long long AutoPlayStartFrame() {
    static const long long from = [] {
        const char* text = std::getenv("BG_AUTOPLAY_FROM");
        return text && *text ? std::atoll(text) : 0LL;
    }();
    return from;
}

void AutoPlayer::Think() {
    if (eng::Time::frameCount() < AutoPlayStartFrame())
        return;
    decision.reason.clear();
    decision.threatName.clear();
    decision.threatTime = 0.0f;
    if (!GameController::HasInstance())
        return;
    GameController* game = GameController::Instance();
    eng::Camera* cam = eng::Camera::main();
    if (!cam)
        return;

    // Something covers the game and takes the touches (an advertisement): the hand waits off the screen.
    if (eng::Input::touchesCaptured()) {
        if (fingerDown)
            Lift();
        return;
    }
    // A popup is up: the popup answerer plays it; lift the finger so its taps are the only touch.
    if (eng::Navigator* navigator = eng::Navigator::Instance();
        navigator && !navigator->PopupStack().empty()) {
        if (fingerDown)
            Lift();
        return;
    }

    ProtectorController* protector = game->protector.Get();
    BallController* ball = game->balloon.Get();
    if (!protector || !ball)
        return;
    const eng::Vec2 protectorPos = protector->transform()->position();

    // A hint waits for a touch that begins while it shows: lift the finger, then put it down again.
    if (game->IsShowingTutorial()) {
        if (fingerDown)
            Lift();
        else
            Press(cam->WorldToScreenPoint(protectorPos));
        return;
    }
    if (game->isPausing)
        return;
    if (profile.passive == Profile::Passive::Still) {
        if (fingerDown)
            Lift();
        return;
    }
    if (!fingerDown) {
        Press(cam->WorldToScreenPoint(protectorPos));
        seen.clear();
        return;
    }
    if (profile.fingerSpeed > 0.0f) {
        // Plan with what the finger can do: the protector goes no faster than the hand moving it.
        const float worldPerPixel = 2.0f * cam->orthographicSize * cam->aspect() / kReferenceWidth;
        reachSpeed = std::min(reachSpeed, profile.fingerSpeed * worldPerPixel);
    }
    const float protectorRadius = std::max(protector->size * 0.5f, 0.2f);
    eng::Vec2 target;
    if (profile.passive == Profile::Passive::Park) {
        decision.reason = "park";
        target = ball->transform()->position() + eng::Vec2{0.0f, kParkHeight};
    } else {
        target = ChooseTarget(*game, protectorPos, protectorRadius);
    }
    if (profile.reactionMs > 0 || profile.fingerSpeed > 0.0f) {
        const double now = eng::Time::unscaledTime();
        if (now >= nextWander) {
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            reaction = profile.reactionMs / 1000.0 * (0.75 + 0.5 * unit(noise));
            const double angle = 2.0 * 3.14159265358979 * unit(noise);
            const double miss = kAimError * unit(noise);
            aimError = {static_cast<float>(miss * std::cos(angle)), static_cast<float>(miss * std::sin(angle))};
            nextWander = now + 0.3 + 0.4 * unit(noise);
        }
        target += aimError;
    }
    decision.target = target;
    if (trace)
        eng::Log::Info("autoplay " + std::to_string(eng::Time::frameCount()) + " " + decision.reason +
                       " t=" + std::to_string(decision.threatTime) + " " + decision.threatName + " target " +
                       std::to_string(target.x) + "," + std::to_string(target.y) + " protector " +
                       std::to_string(protectorPos.x) + "," + std::to_string(protectorPos.y));
    Steer(cam->WorldToScreenPoint(target));
}

eng::Vec2 AutoPlayer::ChooseTarget(GameController& game, eng::Vec2 protectorPos, float protectorRadius) {
    BallController* ball = game.balloon.Get();
    const eng::Vec2 b = ball->transform()->position();
    const float ballRadius = ball->circleCollider ? std::max(ball->GetColliderSize(), 0.2f) : 0.35f;
    const eng::Vec2 scroll = game.GetMoveVelocity();
    const eng::Vec2 gravity = eng::Physics2D::gravity();
    const float dt = std::max(eng::Time::deltaTime(), 1e-4f);

    lastPositions.swap(currentPositions);
    currentPositions.clear();

    // Everything that can move towards the balloon, as a box with a velocity.
    std::vector<Mover> movers;
    const eng::Camera* view = eng::Camera::main();
    const float top = view ? view->transform()->position().y + view->orthographicSize : b.y + 7.2f;
    const auto consider = [&](const Obstacle* obstacle) {
        if (!obstacle || eng::FastCast<const StaticObst>(obstacle))
            return;
        // Only what is on screen: what falls from far above is dealt with when it comes into sight. (Most of
        // the course is far above: a first look at the height settles those.)
        const float limit = top + 0.6f;
        float tolerance = 0.0f;
        const float height = Obstacle::QuickHeight(obstacle->transform(), tolerance);
        if (height - tolerance > limit)
            return;
        if (height + tolerance > limit && obstacle->transform()->position().y > limit)
            return;
        const auto* body = obstacle->GetComponent<eng::Rigidbody2D>();
        const auto* collider = obstacle->GetComponent<eng::Collider2D>();
        if (!body || !collider || !collider->isActiveAndEnabled() || !collider->HasShapes())
            return;
        const auto* move = eng::FastCast<const MoveObst>(obstacle);
        // Walls that open and sweepers that cannot be stopped keep off the balloon by design, and the
        // protector cannot push them.
        if (move && !move->canStop)
            return;
        const eng::Rect box = collider->bounds();
        Mover m;
        m.obstacle = obstacle;
        m.centre = {box.x + box.w * 0.5f, box.y + box.h * 0.5f};
        m.half = {box.w * 0.5f, box.h * 0.5f};
        m.sweeper = move != nullptr;
        if (body->bodyType == eng::RigidbodyType2D::Dynamic) {
            m.velocity = body->velocity();
            m.acceleration = gravity * body->gravityScale;
        } else if (move) {
            currentPositions[obstacle] = m.centre;
            const auto last = lastPositions.find(obstacle);
            m.velocity = last != lastPositions.end() ? (m.centre - last->second) / dt : scroll;
        } else {
            m.velocity = scroll;
        }
        movers.push_back(m);
    };
    std::vector<const Buff*> pickups;
    for (const auto& handle : game.stages) {
        const Stage* stage = handle.Get();
        if (!stage)
            continue;
        for (const auto& entry : stage->obstacles) {
            const Obstacle* obstacle = entry.Get();
            consider(obstacle);
            if (const auto* shooter = eng::FastCast<const ObstShooter>(obstacle))
                for (const auto& shot : shooter->obstacles)
                    consider(shot.Get());
        }
        if (const eng::GameObject* slot = stage->boosterSpawned.Get())
            if (const Buff* buff = slot->GetComponent<Buff>())
                pickups.push_back(buff);
    }

    // The first one that would reach the balloon.
    Threat first;
    const bool deflectNear = (protectorPos - b).Length() < kDeflectRange;
    const float fall = std::max(-scroll.y, 0.1f);
    for (const Mover& m : movers) {
        if (m.sweeper) {
            // A sweeper goes back and forth across the column while the course brings it down: it will
            // reach the balloon unless it is stopped off to the side. One stopped in the column cannot be
            // helped, one stopped at the side is harmless.
            const float sideways = m.velocity.x - scroll.x;
            const float height = m.centre.y - m.half.y - (b.y + ballRadius);
            if (std::fabs(sideways) < 0.05f || height < -0.2f)
                continue;
            const float t = std::max(height, 0.0f) / fall;
            if (t <= kLookAhead * 2.0f && t < first.time)
                first = {m, t};
            continue;
        }
        // Most movers pass nowhere near the balloon in the look-ahead (nor near the protector, where a bounce
        // matters): their steps below could find nothing.
        if (m.StaysAway(b, ballRadius + kHitMargin, kLookAhead) &&
            (!deflectNear || m.StaysAway(protectorPos, protectorRadius + kHitMargin, kDeflectAhead)))
            continue;
        for (float t = 0.0f; t <= kLookAhead; t += kPredictStep) {
            const eng::Vec2 at = m.At(t);
            if (at.y + m.half.y < b.y - ballRadius - 1.0f)
                break; // gone past below
            if (BoxDistance(b, at, m.half) < ballRadius + kHitMargin) {
                if (t < first.time)
                    first = {m, t};
                break;
            }
            // Something about to bounce off the protector near the balloon may bounce anywhere, the balloon
            // included: knock it away on purpose instead.
            if (t <= kDeflectAhead && (protectorPos - b).Length() < kDeflectRange &&
                BoxDistance(protectorPos, at, m.half) < protectorRadius + kHitMargin) {
                const float soon = t + kDeflectAhead;
                if (soon < first.time)
                    first = {m, soon};
                break;
            }
        }
    }

    const float guard = ballRadius + protectorRadius + 0.15f;
    // Under the shield nothing can hurt the balloon and the protector passes through everything: wait.
    if (first.mover.obstacle && game.booster != Booster::Shield) {
        const Mover& m = first.mover;
        decision.threatTime = first.time;
        decision.threatName = m.obstacle->name() + "@" + std::to_string(m.centre.x) + "," +
                              std::to_string(m.centre.y) + " v " + std::to_string(m.velocity.x) + "," +
                              std::to_string(m.velocity.y);
        const float reach = std::max(m.half.x, m.half.y) + protectorRadius;
        if (m.sweeper) {
            // Stop it off to the side: touch it there while it heads out or turns, else wait for it at the
            // far end of its sweep (keeping out of its way until it arrives).
            decision.reason = "stop sweeper";
            const float dx = m.centre.x - b.x;
            const float sideways = m.velocity.x - scroll.x;
            const bool outward = Sign(sideways) == Sign(dx);
            if (std::fabs(dx) > kSweeperStopX + 0.25f && (outward || std::fabs(dx) > kSweeperStopX + 0.6f))
                return RoundObstacle(protectorPos, m.centre, m.centre, reach);
            return RoundObstacle(protectorPos, {b.x + Sign(sideways) * 2.2f, m.centre.y}, m.centre, reach);
        }
        decision.reason = "threat";
        // Where it will be by the time the protector gets there (the finger acts a frame late), but while
        // it is still well above the balloon: knocked aside any lower, it may still clip it.
        const float lowest = b.y + guard + 0.3f;
        // A player who reacts late knows it: the protector starts moving only after the reaction time.
        const float reaction = static_cast<float>(profile.reactionMs) / 1000.0f;
        float meet = -1.0f;
        for (float t = 0.0f; t < first.time; t += kPredictStep) {
            const eng::Vec2 at = m.At(t);
            if (at.y < lowest && m.centre.y >= lowest)
                break;
            if ((at - protectorPos).Length() <= reachSpeed * std::max(t - reaction, 0.0f)) {
                meet = t;
                break;
            }
        }
        if (meet < 0.0f || m.centre.y < lowest) {
            // Too late to meet it: stand between it and the balloon.
            decision.reason = "block";
            return b + Normalized(m.centre - b, {0.0f, 1.0f}) * guard;
        }
        const eng::Vec2 c = m.At(meet + 2.0f / 65.0f);
        const eng::Vec2 fromBall = c - b;
        // Knock it out of the column: come at it from the column's side and a little below, and strike
        // through it outwards and up, never down towards the balloon.
        const float side = std::fabs(fromBall.x) > 0.08f ? Sign(fromBall.x) : preferredSide;
        const eng::Vec2 outward = Normalized({side, 0.35f}, {side, 0.0f});
        const eng::Vec2 rel = protectorPos - c;
        const float behind = rel.x * outward.x + rel.y * outward.y;
        const float across = std::fabs(rel.x * outward.y - rel.y * outward.x);
        if (behind < -reach * 0.6f && across < reach * 0.9f)
            return c + outward * 0.5f;
        return RoundObstacle(protectorPos, c - outward * (reach + 0.2f), c, reach);
    }

    // Nothing coming: pick up a booster on screen, else wait above the balloon.
    const Buff* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    for (const Buff* buff : pickups) {
        const eng::Vec2 at = buff->transform()->position();
        if (at.y > top - 0.4f || at.y < b.y + guard)
            continue;
        const float d = (at - protectorPos).Length();
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = buff;
        }
    }
    if (nearest) {
        decision.reason = "booster";
        return nearest->transform()->position();
    }
    decision.reason = "wait";
    return b + eng::Vec2{waitOffsetX, waitHeight};
}
