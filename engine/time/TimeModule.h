#pragma once

namespace eng {

class Engine;

/// Plugs timed and delayed calls (Coroutines phase), interval timers, the main-thread queue and task
/// continuations (Timers phase) into the engine's frame loop, and listens for destroyed components so that
/// subscriptions tied to them are disposed at once. Idempotent. The app and the test harness call it; the
/// first timer, interval timer or subscription made while an engine is current installs it as well.
///
/// When the last engine with these hooks is destroyed, every pending call, timer and queued item is dropped.
void InitTime(Engine& engine);

namespace detail {
/// Installs the hooks into Engine::Current() when they are not there yet.
void EnsureTimeHooks();
} // namespace detail

} // namespace eng
