#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace eng {

class Engine;

/// Saves that can wait for the end of the frame. A save asked for any number of times during a frame is
/// done once, after the frame's destroy flush (FramePhase::Saves), with the state of that moment; the engine
/// also does every pending save right after it delivers the pause and quit events, and whatever is still
/// pending when the last engine doing saves is destroyed. Without such an engine (InitSaves; tools and tests
/// that set none up) a save asked for is done at once. The queue is the main thread's: on another thread
/// IsPending, DoNow and Cancel see nothing, and Flush is the main thread's alone.
namespace SaveQueue {

/// Asks for `save` to be done at the end of the frame, in place of the save still pending under `owner`
/// (which keeps its place in the order). Done at once when no engine does saves, or when asked for on
/// another thread than the main one. An owner that goes away first does or cancels its pending save.
void Request(const void* owner, std::function<void()> save);
bool IsPending(const void* owner);
/// Does the save pending under `owner` now; false when there was none.
bool DoNow(const void* owner);
void Cancel(const void* owner);
/// Does every pending save, in the order first asked for; saves asked for by them are done too. A save
/// that throws is logged and the rest are done.
void Flush();

} // namespace SaveQueue

/// Writes `bytes` to `path` with AtomicWriteFile at the end of the frame (SaveQueue): asked for again before
/// then, only the last bytes are written, and bytes equal to the ones last written to a file that is still
/// there with their length are not written again. A write that fails is logged as "<what>: cannot write
/// <path>: <why>", and the next request writes again.
void WriteFileAtFrameEnd(const std::filesystem::path& path, std::string bytes, std::string what);

/// Plugs the saves into the engine's Saves phase (frame ends, pause, quit). Idempotent; the app calls it.
void InitSaves(Engine& engine);

} // namespace eng
