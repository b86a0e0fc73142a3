#include "Framework/Code/Common/Effects/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

namespace qrn {

PlayMode ParsePlayMode(const std::string& text)
{
    return ParseWord<PlayMode>(text, PlayMode::OnceStop);
}

AnimationPlayer::AnimationPlayer(std::shared_ptr<const RigidCharacterDefinition> definition)
    : definition_(std::move(definition))
{}

void AnimationPlayer::Play(const AnimationRequest& request)
{
    records_.push_back({Record::Play, request, {}});
    if (request.playMode == PlayMode::Stop) {
        std::erase_if(tracks_, [&](const AnimationTrack& t) { return t.request.layer == request.layer; });
        return;
    }
    const CharacterAnimation* animation = nullptr;
    if (!request.animationName.empty()) {
        animation = definition_ ? definition_->FindAnimation(request.animationName) : nullptr;
        if (animation == nullptr)
            return;
    }
    std::erase_if(tracks_, [&](const AnimationTrack& t) { return t.request.layer == request.layer; });
    AnimationTrack track;
    track.request = request;
    track.animation = animation;
    track.time = request.startTime;
    if (animation != nullptr && track.time < 0.0f)
        track.time = std::max(animation->length + track.time, 0.0f);
    tracks_.push_back(track);
}

void AnimationPlayer::ModifyTracks(const AnimationRequest& request)
{
    records_.push_back({Record::Modify, request, {}});
    for (AnimationTrack& track : tracks_) {
        if (track.request.layer != request.layer)
            continue;
        if ((request.flags & kModifyRate) != 0)
            track.request.rate = request.rate;
        if ((request.flags & kModifyWeight) != 0)
            track.request.weight = request.weight;
    }
}

void AnimationPlayer::StopTracks(const StopRequest& request)
{
    records_.push_back({Record::Stop, {}, request});
    const bool allLayers = (request.flags & kStopAllLayers) != 0;
    const bool fade = (request.flags & kStopOverTime) != 0 && (request.flags & kStopAtOnce) == 0 && request.time > 0.0f;
    std::erase_if(tracks_, [&](AnimationTrack& track) {
        if (!allLayers && track.request.layer != request.layer)
            return false;
        if (!fade)
            return true;
        if (track.fadeOutLeft < 0.0f || track.fadeOutLeft > request.time)
            track.fadeOutLeft = request.time;
        return false;
    });
}

void AnimationPlayer::RaiseMarkers(const AnimationTrack& track, float from, float to)
{
    if (track.animation == nullptr)
        return;
    const auto& list = track.animation->markers;
    if (from <= to) {
        for (const AnimationMarker& marker : list) {
            if (marker.time > from && marker.time <= to)
                pendingMarkers_.push_back(marker.name);
        }
        return;
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->time < from && it->time >= to)
            pendingMarkers_.push_back(it->name);
    }
}

float AnimationPlayer::AdvanceLoop(const AnimationTrack& track, float from, float delta)
{
    const float length = track.animation->length;
    // Whole laps beyond the last one raise nothing more.
    if (std::abs(delta) > 2.0f * length)
        delta = std::fmod(delta, length) + (delta > 0.0f ? length : -length);
    float t = from;
    if (delta >= 0.0f) {
        while (t + delta > length) {
            RaiseMarkers(track, t, length);
            delta -= length - t;
            // Below 0, so that a marker at time 0 counts on the next lap.
            t = -1.0f;
            delta += 1.0f;
        }
        RaiseMarkers(track, t, t + delta);
        return std::max(t + delta, 0.0f);
    }
    while (t + delta < 0.0f) {
        RaiseMarkers(track, t, 0.0f);
        delta += t;
        // Above the length, so that a marker at the end counts on the next lap.
        t = length + 1.0f;
        delta -= 1.0f;
    }
    RaiseMarkers(track, t, t + delta);
    return std::min(t + delta, length);
}

void AnimationPlayer::Update(float dt)
{
    pendingMarkers_.clear();
    for (AnimationTrack& track : tracks_) {
        if (track.fadeOutLeft >= 0.0f)
            track.fadeOutLeft = std::max(track.fadeOutLeft - dt, 0.0f);
        if (track.animation == nullptr || track.finished)
            continue;
        const float length = track.animation->length;
        const float from = track.time;
        float to = from + dt * track.request.rate;
        if (track.request.playMode == PlayMode::Loop && length > 0.0f) {
            track.time = AdvanceLoop(track, from, to - from);
            continue;
        }
        const float end = std::clamp(to, 0.0f, length);
        RaiseMarkers(track, from, end);
        track.time = end;
        if (to >= length || (to <= 0.0f && track.request.rate < 0.0f))
            track.finished = true;
    }
    std::erase_if(tracks_, [](const AnimationTrack& track) {
        return track.fadeOutLeft == 0.0f || (track.finished && track.request.playMode == PlayMode::OnceRemove);
    });
    // Listeners may play or stop tracks.
    std::vector<std::string> markers;
    markers.swap(pendingMarkers_);
    for (const std::string& name : markers)
        markerEvent.Raise(name);
}

bool AnimationPlayer::IsBaseLayerFinished() const
{
    const AnimationTrack* track = FindTrack(0);
    return track != nullptr && track->finished && track->request.playMode == PlayMode::OnceStop;
}

const AnimationTrack* AnimationPlayer::FindTrack(std::int32_t layer) const
{
    for (auto it = tracks_.rbegin(); it != tracks_.rend(); ++it) {
        if (it->request.layer == layer)
            return &*it;
    }
    return nullptr;
}

} // namespace qrn
