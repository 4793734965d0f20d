#pragma once

#include "engine/render/Skeleton.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

/// One animation playing (or queued) on a track.
class TrackEntry {
public:
    const SkeletonAnimationData* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    /// Seconds played (keeps growing past the end; see AnimationTime).
    float trackTime = 0.0f;
    float timeScale = 1.0f;
    /// Queued entries: seconds to wait after the previous one completes.
    float delay = 0.0f;

    /// Runs each time the animation reaches its end (every loop when looping).
    std::function<void(TrackEntry&)> Complete;
    /// Runs for every event key the playhead passes.
    std::function<void(TrackEntry&, const std::string&)> Event;

    const std::string& animationName() const;
    /// Length of the animation in seconds.
    float duration() const { return animation ? animation->duration : 0.0f; }
    /// Where in the animation the playhead is: wrapped when looping, held at the end otherwise.
    float AnimationTime() const;
    /// True once a non-looping animation has played to its end.
    bool isComplete() const { return !loop && trackTime >= duration(); }
};

using TrackEntryPtr = std::shared_ptr<TrackEntry>;

class AnimationState;
/// Builds a skeleton and its animation state from data, with an initial skin and animation (empty: none),
/// posed at once. Shared by the world's and the canvas's skeletal animations.
void InitializeSkeleton(const std::shared_ptr<SkeletonData>& data, const std::string& skin,
                        const std::string& animation, bool loop, Skeleton& skeleton, AnimationState& state);

/// Plays named animations on numbered tracks (higher tracks override lower ones where both key the same
/// slot property) and applies them to a skeleton. Callbacks run from Update, after every track has
/// advanced, so they may start other animations.
class AnimationState {
public:
    AnimationState() = default;
    explicit AnimationState(SkeletonDataPtr data) : skeletonData(std::move(data)) {}
    void SetData(SkeletonDataPtr data);

    /// Starts an animation at once, replacing the track's animation and its queue. An unknown name is
    /// logged and returns null (the track keeps what it had).
    TrackEntryPtr SetAnimation(int trackIndex, const std::string& animationName, bool loop);
    /// Queues an animation to start `delay` seconds after the track's current one completes (at once on an
    /// empty track).
    TrackEntryPtr AddAnimation(int trackIndex, const std::string& animationName, bool loop,
                               float delay = 0.0f);
    TrackEntryPtr GetCurrent(int trackIndex) const;
    void ClearTrack(int trackIndex);
    void ClearTracks();

    /// Advances every track by `seconds` (times timeScale), then runs the callbacks that fell due.
    void Update(float seconds);
    /// Poses the skeleton: setup pose and skin first, then every track's keys at its playhead.
    void Apply(Skeleton& skeleton) const;

    /// Multiplies every track's speed.
    float timeScale = 1.0f;

    /// Listeners for every track's completions and events; return ids for RemoveListener.
    int AddCompleteListener(std::function<void(TrackEntry&)> listener);
    int AddEventListener(std::function<void(TrackEntry&, const std::string&)> listener);
    void RemoveListener(int id);

private:
    struct Track {
        TrackEntryPtr current;
        std::vector<TrackEntryPtr> queue;
    };
    struct Listener {
        int id;
        std::function<void(TrackEntry&)> complete;
        std::function<void(TrackEntry&, const std::string&)> event;
    };
    Track& TrackAt(int index);
    TrackEntryPtr MakeEntry(int trackIndex, const std::string& name, bool loop);

    SkeletonDataPtr skeletonData;
    std::vector<Track> tracks;
    std::vector<Listener> listeners;
    int nextListenerId = 1;
};

} // namespace eng
