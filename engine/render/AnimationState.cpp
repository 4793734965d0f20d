/*
 * Plays skeleton animations on numbered tracks and turns their keys into slot poses. SetAnimation
 * and AddAnimation build entries through MakeEntry and store them as a track's current entry or in
 * its queue. Update moves the playheads, hands finished tracks to their next entry and collects
 * the events and completions, which it reports only after all tracks have moved. Apply changes no
 * track: it resets the skeleton and writes each current entry's keys at its playhead, so it is
 * normally called after Update. Entries point into the skeleton data, which this state keeps alive
 * through a shared pointer.
 */
#include "engine/render/AnimationState.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace eng {

namespace {

// Runs one callback and logs whatever it throws, so a failing listener neither stops the remaining
// ones nor breaks out of Update.
template <class F> void Guarded(const std::string& what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(e.what(), what);
    } catch (...) {
        Log::Exception("unknown exception", what);
    }
}

/// Index of the last key at or before `t`, or -1 before the first key.
int KeyAt(const std::vector<SkeletonTimeline::Key>& keys, float t) {
    int found = -1;
    // Stops at the first later key, so the keys must be sorted by time. When several share a time,
    // the last of them wins.
    for (size_t i = 0; i < keys.size() && keys[i].time <= t; ++i)
        found = static_cast<int>(i);
    return found;
}

// Returns the fraction between keys a and b. With keys at 0, 1 and 3 seconds, t = 2 gives a = 1, b
// = 2 and 0.5. Before the first key both indices are 0, and after the last both are the last, so
// the end values are held. The caller must not pass an empty list, because it indexes with a and b
// afterwards.
float Blend(const std::vector<SkeletonTimeline::Key>& keys, float t, int& a, int& b) {
    a = KeyAt(keys, t);
    if (a < 0) {
        a = b = 0;
        return 0.0f;
    }
    b = std::min(a + 1, static_cast<int>(keys.size()) - 1);
    float span = keys[b].time - keys[a].time;
    return (b == a || span <= 0.0f) ? 0.0f : std::clamp((t - keys[a].time) / span, 0.0f, 1.0f);
}

} // namespace

const std::string& TrackEntry::animationName() const {
    // Static, so the returned reference stays valid when there is no animation.
    static const std::string none;
    return animation ? animation->name : none;
}

float TrackEntry::AnimationTime() const {
    float d = duration();
    if (d <= 0.0f)
        return 0.0f;
    // With a length of 1 and 2.5 seconds played, a looping entry stands at 0.5 and a non-looping
    // one at 1. A loop at exactly 1 reads as 0.
    if (loop)
        return std::fmod(std::max(trackTime, 0.0f), d);
    return std::min(std::max(trackTime, 0.0f), d);
}

void AnimationState::SetData(SkeletonDataPtr data) {
    skeletonData = std::move(data);
    // The entries hold plain pointers into the previous data, so they are dropped along with it.
    // Listeners stay registered.
    tracks.clear();
}

// Growing the vector can move the tracks, so a reference from an earlier call must not be kept
// across this one. The index must not be negative; MakeEntry checks that before either caller gets
// here.
AnimationState::Track& AnimationState::TrackAt(int index) {
    if (static_cast<size_t>(index) >= tracks.size())
        tracks.resize(static_cast<size_t>(index) + 1);
    return tracks[static_cast<size_t>(index)];
}

TrackEntryPtr AnimationState::MakeEntry(int trackIndex, const std::string& name, bool loop) {
    // The upper bound also limits how far TrackAt can grow the vector.
    if (trackIndex < 0 || trackIndex > 63) {
        Log::Error("AnimationState: track " + std::to_string(trackIndex) + " is outside 0..63");
        return nullptr;
    }
    const SkeletonAnimationData* anim = skeletonData ? skeletonData->FindAnimation(name) : nullptr;
    if (!anim) {
        Log::Error("AnimationState: no animation named '" + name + "'" +
                   (skeletonData ? " in skeleton '" + skeletonData->address + "'"
                                 : std::string(" (no skeleton data)")));
        return nullptr;
    }
    auto entry = std::make_shared<TrackEntry>();
    entry->animation = anim;
    entry->trackIndex = trackIndex;
    entry->loop = loop;
    return entry;
}

TrackEntryPtr AnimationState::SetAnimation(int trackIndex, const std::string& name, bool loop) {
    TrackEntryPtr entry = MakeEntry(trackIndex, name, loop);
    if (!entry)
        return nullptr;
    // Reached only with a valid entry, so a wrong name leaves the current animation and its queue
    // as they were. The replaced entry gets no Complete call for being cut short.
    Track& track = TrackAt(trackIndex);
    track.current = entry;
    track.queue.clear();
    return entry;
}

TrackEntryPtr AnimationState::AddAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    TrackEntryPtr entry = MakeEntry(trackIndex, name, loop);
    if (!entry)
        return nullptr;
    Track& track = TrackAt(trackIndex);
    entry->delay = std::max(delay, 0.0f);
    // An entry that becomes current straight away keeps its delay, which Update then counts down
    // before the playhead moves.
    if (!track.current)
        track.current = entry;
    else
        track.queue.push_back(entry);
    return entry;
}

TrackEntryPtr AnimationState::GetCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks.size())
        return nullptr;
    return tracks[static_cast<size_t>(trackIndex)].current;
}

void AnimationState::ClearTrack(int trackIndex) {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks.size())
        return;
    // Resets the track in place instead of erasing it, so higher tracks keep their numbers.
    tracks[static_cast<size_t>(trackIndex)] = Track{};
}

void AnimationState::ClearTracks() {
    tracks.clear();
}

int AnimationState::AddCompleteListener(std::function<void(TrackEntry&)> listener) {
    // Just one of the two callbacks is filled in, and Update tests which one to call. Ids start at
    // 1 and keep rising, so the id of a removed listener is not handed out again.
    listeners.push_back({nextListenerId, std::move(listener), {}});
    return nextListenerId++;
}

int AnimationState::AddEventListener(std::function<void(TrackEntry&, const std::string&)> listener) {
    listeners.push_back({nextListenerId, {}, std::move(listener)});
    return nextListenerId++;
}

void AnimationState::RemoveListener(int id) {
    listeners.erase(
        std::remove_if(listeners.begin(), listeners.end(), [id](const Listener& l) { return l.id == id; }),
        listeners.end());
}

void AnimationState::Update(float seconds) {
    // Shares ownership of the entry, so a callback can still receive one that its track has
    // already replaced or that an earlier callback cleared.
    struct Due {
        TrackEntryPtr entry;
        bool complete;
        std::string event;
    };
    // Callbacks wait in this list because one that starts an animation on a new track can resize
    // tracks, which would invalidate the reference used in the loop below.
    std::vector<Due> due;
    const float step = seconds * timeScale;
    for (Track& track : tracks) {
        TrackEntryPtr e = track.current;
        if (!e)
            continue;
        float advance = step * e->timeScale;
        // Whatever the delay does not use goes to the playhead: a delay of 0.3 with an advance of
        // 0.5 leaves 0.2 to play. A negative advance does not lengthen the wait.
        if (e->delay > 0.0f) {
            // A queued entry that became current waits out its delay first.
            float wait = std::min(e->delay, std::max(advance, 0.0f));
            e->delay -= wait;
            advance -= wait;
            if (e->delay > 0.0f)
                continue;
        }
        const float before = e->trackTime;
        const float after = before + advance;
        e->trackTime = after;
        const float d = e->duration();
        if (advance > 0.0f && e->animation) {
            // Events the playhead passed, through every loop it wrapped.
            if (d > 0.0f) {
                long long firstLoop = static_cast<long long>(std::floor(before / d));
                // A non-looping entry is scanned in loop 0 only, so once it is past its end no
                // event fires again. The cap on the next line limits the work after a very long
                // step.
                long long lastLoop = e->loop ? static_cast<long long>(std::floor(after / d)) : 0;
                lastLoop = std::min(lastLoop, firstLoop + 8);
                for (long long loopIndex = firstLoop; loopIndex <= lastLoop; ++loopIndex)
                    for (const auto& ev : e->animation->events) {
                        float at = static_cast<float>(loopIndex) * d + ev.time;
                        // The interval leaves out its start and includes its end, so an event
                        // lying exactly where one update stops is not repeated by the next. For a
                        // loop of length 1 going from 0.8 to 1.3, an event at 0.2 falls at 1.2 in
                        // the second loop and fires.
                        if (at > before && at <= after && (e->loop || ev.time <= d))
                            due.push_back({e, false, ev.name});
                    }
            }
        }
        if (advance > 0.0f) {
            int completions = 0;
            if (d <= 0.0f) {
                completions = before <= 0.0f ? 1 : 0;
            } else if (e->loop) {
                // Counts the loop ends crossed: from 0.5 to 2.25 with length 1 gives 2 - 0 = 2
                // completions.
                completions = static_cast<int>(std::floor(after / d) - std::floor(before / d));
            } else {
                // True only in the update that crosses the end, although trackTime keeps growing
                // afterwards.
                completions = (before < d && after >= d) ? 1 : 0;
            }
            for (int k = 0; k < std::min(completions, 8); ++k)
                due.push_back({e, true, {}});
            // Time left over after the end goes first to the next entry's delay and then to its
            // playhead. With length 1, a playhead at 1.3 and a delay of 0.1, the next entry starts
            // at 0.2. A looping entry does not release the queue.
            if (!e->loop && after >= d && !track.queue.empty()) {
                TrackEntryPtr next = track.queue.front();
                track.queue.erase(track.queue.begin());
                next->trackTime = 0.0f;
                float spill = after - d;
                float wait = std::min(next->delay, spill);
                next->delay -= wait;
                next->trackTime = spill - wait;
                track.current = next;
            }
        }
    }
    // Listeners may add or remove listeners and start animations: work from copies.
    std::vector<Listener> snapshot = listeners;
    // A listener removed by a callback in this round still runs from the snapshot, and one added
    // now is first called in a later Update. For each item the entry's own callback runs before
    // the shared listeners.
    for (auto& d : due) {
        TrackEntry& entry = *d.entry;
        const std::string what = "animation '" + entry.animationName() + "'";
        if (d.complete) {
            if (entry.Complete)
                Guarded(what + " Complete", [&] { entry.Complete(entry); });
            for (auto& l : snapshot)
                if (l.complete)
                    Guarded(what + " Complete", [&] { l.complete(entry); });
        } else {
            if (entry.Event)
                Guarded(what + " Event", [&] { entry.Event(entry, d.event); });
            for (auto& l : snapshot)
                if (l.event)
                    Guarded(what + " Event", [&] { l.event(entry, d.event); });
        }
    }
}

void AnimationState::Apply(Skeleton& skeleton) const {
    // Starting from the setup pose keeps values from the previous frame from lingering in slots
    // that no longer have keys.
    skeleton.SetToSetupPose();
    auto& slots = skeleton.slots();
    // Tracks run in rising order and each pose value is computed from the setup value, not from
    // the slot's present one, so a higher track replaces a lower one instead of adding to it.
    for (const Track& track : tracks) {
        const TrackEntryPtr& e = track.current;
        if (!e || !e->animation || e->delay > 0.0f)
            continue;
        const float t = e->AnimationTime();
        for (const auto& line : e->animation->timelines) {
            // Skips slots this skeleton does not have, and empty key lists, which Blend cannot
            // handle.
            if (line.slot < 0 || static_cast<size_t>(line.slot) >= slots.size() || line.keys.empty())
                continue;
            SkeletonSlot& slot = slots[static_cast<size_t>(line.slot)];
            const SkeletonSlotData& setup = *slot.data;
            int a = 0, b = 0;
            switch (line.property) {
            case SkeletonTimeline::Property::Translate: {
                float k = Blend(line.keys, t, a, b);
                // Keys are offsets from the setup position: a setup x of 10 halfway between
                // offsets 0 and 4 gives 12.
                slot.position = setup.position + Vec2::Lerp(line.keys[a].vector, line.keys[b].vector, k);
                break;
            }
            case SkeletonTimeline::Property::Rotate: {
                float k = Blend(line.keys, t, a, b);
                // Blends the plain numbers without looking for the shorter way round, so keys of
                // 350 and 10 pass through 180.
                slot.rotation =
                    setup.rotation + line.keys[a].number + (line.keys[b].number - line.keys[a].number) * k;
                break;
            }
            case SkeletonTimeline::Property::Scale: {
                float k = Blend(line.keys, t, a, b);
                // Scale and colour keys multiply the setup value, so a key of 1 leaves it
                // unchanged.
                slot.scale =
                    Vec2::Scale(setup.scale, Vec2::Lerp(line.keys[a].vector, line.keys[b].vector, k));
                break;
            }
            case SkeletonTimeline::Property::Color: {
                float k = Blend(line.keys, t, a, b);
                slot.color = setup.color * Color::Lerp(line.keys[a].color, line.keys[b].color, k);
                break;
            }
            case SkeletonTimeline::Property::Attachment: {
                // Pictures switch at their keys; before the first key the skin's picture shows.
                int key = KeyAt(line.keys, t);
                // With no key reached yet nothing is written, so a picture chosen by a lower track
                // stays.
                if (key >= 0)
                    slot.attachment = line.keys[static_cast<size_t>(key)].sprite;
                break;
            }
            }
        }
    }
}

void InitializeSkeleton(const std::shared_ptr<SkeletonData>& data, const std::string& skin,
                        const std::string& animation, bool loop, Skeleton& skeleton, AnimationState& state) {
    // Both objects are replaced whole, so listeners, tracks and timeScale from an earlier use of
    // state are gone. With null data they are left empty and nothing is posed.
    skeleton = Skeleton(data);
    state = AnimationState(data);
    if (!data)
        return;
    if (!skin.empty())
        skeleton.SetSkin(skin);
    if (!animation.empty())
        state.SetAnimation(0, animation, loop);
    // Poses the skeleton before the first Update. If the animation name was unknown, no track is
    // playing and the setup pose remains.
    state.Apply(skeleton);
}

} // namespace eng
