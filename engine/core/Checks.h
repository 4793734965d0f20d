#pragma once

// Checks on misuse of the object model, in the style of an assertion: a check that fails writes one error
// line (what was misused, and where) and, in debug builds, stops the program there so the fault shows at
// its cause; in release builds the call returns early instead (doing nothing, or returning null) and the
// game goes on.
//
//     void GameObject::SetActive(bool value) {
//         ENG_CHECK_MAIN_THREAD("GameObject::SetActive");
//         ...
//
// The checks: a null handle dereferenced, the object model called from a thread other than the main one
// (callbacks of other threads go through MainThread::Post), and destroying (a scene, the world, another
// destroy flush) from inside the destroy flush.

namespace eng::checks {

/// Reports a failed check: the error line, then, when checks are fatal, the stop.
void Fail(const char* what, const char* where);
/// Whether a failed check stops the program: on in debug builds, off in release builds. Tests of the
/// release behaviour turn it off.
bool Fatal();
void SetFatal(bool fatal);

/// Makes the calling thread the main thread (the engine does this when it is made). Until one is set,
/// every thread counts as the main one.
void SetMainThread();
bool OnMainThread();

} // namespace eng::checks

/// Fails (and returns the rest of the arguments, if any) when `condition` does not hold.
#define ENG_CHECK(condition, what, where, ...)                                                                \
    do {                                                                                                       \
        if (!(condition)) [[unlikely]] {                                                                       \
            ::eng::checks::Fail(what, where);                                                                  \
            return __VA_ARGS__;                                                                                \
        }                                                                                                      \
    } while (false)

#define ENG_CHECK_MAIN_THREAD(where, ...)                                                                      \
    ENG_CHECK(::eng::checks::OnMainThread(), "called from a thread other than the main thread", where,         \
              __VA_ARGS__)
