/*
 * Mixes the animation tracks of a rigid character into one bone pose and one set of hidden bits.
 * Play, ModifyTracks and StopTracks edit a list kept sorted by layer, in which later tracks lie on
 * top; a track plays either an animation of the definition or the output of a nested player. A
 * step runs UpdateNested, then Update, then Evaluate: the first resets the duration and brings
 * nested players up to date, the second moves times, fades and frames, the third blends the
 * result.
 */
#include "Framework/Code/Common/Effects/AnimationPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Effects/BoneBlend.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

namespace qrn {

namespace {

constexpr std::uint32_t kNestedPlayerBatch = 3;
// A frame with this marker is a cut: the marker is not reported to the listener, and bone axes do
// not turn toward that frame.
constexpr std::string_view kNoInterpolationMarker = "nointerp";

// floor(time * frameRate) as a frame below count: a negative time gives the last frame, NaN the first.
std::uint32_t FrameAt(float time, float frameRate, std::uint32_t count)
{
    const double position = std::floor(static_cast<double>(time * frameRate));
    const std::uint32_t last = count == 0 ? 0 : count - 1;
    // NaN fails both comparisons below, so it needs its own test. The range test has to precede
    // the cast, because converting an out-of-range value to an integer is undefined. At 30 frames
    // a second, time 0.26 is position 7.8, which gives frame 7.
    if (std::isnan(position))
        return 0;
    if (position < 0.0 || position >= static_cast<double>(last))
        return last;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(position));
}

bool IsNoInterpolation(mapped_const_string_ref marker)
{
    return std::string_view(marker) == kNoInterpolationMarker;
}

} // namespace

PlayMode ParsePlayMode(const std::string& text)
{
    // Text that matches no word exactly, a difference in case included, gives OnceStop.
    return ParseWord<PlayMode>(text, PlayMode::OnceStop);
}

// Only a pointer to the definition is kept, so the definition must outlive the player. The
// visibility bits cover quads and empties together.
AnimationPlayer::AnimationPlayer(const RigidCharacterDefinition& definition_)
    : definition(&definition_), pose(definition_.bones.size()),
      visibility(definition_.quads.size() + definition_.empties.size(), false)
{}

// An empty name selects a nested player by index, any other name an animation. An index out of
// range, an unknown name or an animation without frames leaves the tracks unchanged, with no
// error.
void AnimationPlayer::Play(const Request& request)
{
    Track track;
    track.layer = request.layer;
    if (request.name.empty()) {
        if (request.index >= nested.size())
            return;
        track.nested = true;
        track.index = request.index;
        track.time = request.start;
    } else {
        const std::uint32_t index = RigidCharacterDefinition::Find(definition->animationIndex, request.name);
        if (index == RigidCharacterDefinition::kNotFound || definition->animations[index].frameCount == 0)
            return;
        track.index = index;
        // A negative start counts back from the end: -0.5 in an animation of length 2 starts at
        // 1.5.
        track.time = request.start < 0.0f ? definition->animations[index].duration + request.start : request.start;
    }
    track.rate = request.rate;
    track.easing = request.easing;
    track.mode = request.mode;
    track.weight = request.weight;
    track.fadeOutTime = request.fadeOut;
    track.queued = request.queued;
    track.fadePosition = -request.fadeIn;
    // A negative fadeLength means the track is not fading out, a rule that other methods test.
    // Without a fade-in the length is therefore -1 rather than 0, which also keeps it usable as a
    // divisor.
    track.fadeLength = request.fadeIn == 0.0f ? -1.0f : -request.fadeIn;
    // Inserting after the last track of the same layer keeps the list sorted and puts the new
    // track on top of its layer.
    const auto at = std::upper_bound(tracks.begin(), tracks.end(), track.layer,
                                     [](std::uint32_t layer, const Track& t) { return layer < t.layer; });
    tracks.insert(at, track);
}

void AnimationPlayer::ModifyTracks(const Request& request)
{
    const ModifyTrackFlags flags = request.flags;
    for (Track& track : tracks) {
        if (track.layer != request.layer)
            continue;
        if (HasAny(flags, ModifyTrackFlags::Mode))
            track.mode = request.mode;
        if (HasAny(flags, ModifyTrackFlags::Time))
            track.time = request.start;
        if (HasAny(flags, ModifyTrackFlags::Rate))
            track.rate = request.rate;
        // Fade-in and easing change only while the track still waits in the queue; on a playing
        // track they would make its weight jump.
        if (HasAny(flags, ModifyTrackFlags::FadeIn) && track.queued) {
            track.fadePosition = -request.fadeIn;
            track.fadeLength = request.fadeIn == 0.0f ? -1.0f : -request.fadeIn;
        }
        if (HasAny(flags, ModifyTrackFlags::Easing) && track.queued)
            track.easing = request.easing;
        // Once a fade-out runs, its length is set, so a new fade-out time is taken only before
        // that.
        if (HasAny(flags, ModifyTrackFlags::FadeOut) && track.fadeLength < 0.0f)
            track.fadeOutTime = request.fadeOut;
        if (HasAny(flags, ModifyTrackFlags::Weight))
            track.weight = request.weight;
    }
}

void AnimationPlayer::StopTracks(const StopRequest& request)
{
    auto first = tracks.begin();
    auto last = tracks.end();
    if (!HasAny(request.flags, StopTrackFlags::AllLayers)) {
        const auto byLayer = [](const Track& t, std::uint32_t layer) { return t.layer < layer; };
        // The list is sorted by layer, so two binary searches give the layer's tracks as one
        // range; tracks outside it are not touched.
        first = std::lower_bound(tracks.begin(), tracks.end(), request.layer, byLayer);
        last = std::upper_bound(first, tracks.end(), request.layer,
                                [](std::uint32_t layer, const Track& t) { return layer < t.layer; });
    }
    const bool overTime = HasAny(request.flags, StopTrackFlags::OverTime);
    if (HasAny(request.flags, StopTrackFlags::AtOnce) || (overTime && request.time <= 0.0f)) {
        tracks.erase(first, last);
        return;
    }
    const bool removeUnfaded = HasAny(request.flags, StopTrackFlags::RemoveUnfaded);
    const auto kept = std::remove_if(first, last, [&](Track& track) {
        // A queued track has not shown yet, so it is dropped instead of faded.
        if (track.queued || (removeUnfaded && track.fadeOutTime <= 0.0f))
            return true;
        const float a = overTime ? request.time : track.fadeOutTime;
        // A fade over no time has no fade value (0 / 0): the track ends now.
        if (!(a > 0.0f))
            return true;
        if (track.fadePosition == 0.0f) {
            track.fadeLength = a;
            track.fadePosition = a;
        } else if (track.fadePosition < 0.0f || track.fadePosition > a) {
            // Rescales the fade to the new length without changing the weight. Half-way through a
            // fade-in, at -0.25 of -0.5, with a = 2, the position becomes 1 of 2, and the fade
            // value is 0.5 before and after. A fade-out whose position is not beyond a keeps its
            // own length and runs on.
            track.fadePosition = track.fadePosition / track.fadeLength * a;
            track.fadeLength = a;
        }
        return false;
    });
    tracks.erase(kept, last);
}

// Returns the index of the first new player; the others follow it. With three players present it
// returns 3 and adds 3, 4 and 5. Play accepts a nested index only after this has created it.
std::uint32_t AnimationPlayer::AddNestedPlayers()
{
    const auto first = static_cast<std::uint32_t>(nested.size());
    for (std::uint32_t i = 0; i < kNestedPlayerBatch; ++i)
        nested.emplace_back(*definition);
    return first;
}

// Must run before Update and Evaluate of this player, which read the nested players' durations,
// poses and visibility. Each nested player handled here goes through the whole step itself, its
// own nested players first.
void AnimationPlayer::UpdateNested(float dt)
{
    duration = 0.0f;
    std::uint32_t handled = 0;
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) {
        const Track& track = *it;
        if (track.nested) {
            const std::uint32_t bit = 1u << (track.index % 32u);
            // Several tracks may play the same nested player; the bit keeps its time from
            // advancing once for each of them.
            if ((handled & bit) == 0) {
                handled |= bit;
                AnimationPlayer& player = nested[track.index];
                player.UpdateNested(dt);
                player.Update(dt);
                player.Evaluate();
                duration = std::max(duration, player.duration);
            }
        }
        const bool fullyIn = track.weight == 1.0f && track.fadePosition == 0.0f && track.fadeLength < 0.0f;
        // A track of full weight without a fade leaves nothing of those below it, so the walk ends
        // there. A finished OnceRemove track does not end it, since Update is about to remove that
        // track and uncover the ones below.
        if (fullyIn && !(track.mode == PlayMode::OnceRemove && IsTrackFinished(track)))
            break;
    }
}

void AnimationPlayer::Update(float dt)
{
    // Removal: a finished OnceRemove track, a complete fade-out, or a track covered by a later one of
    // its layer that is fully in (a queued track in between shields it).
    // Kept tracks move up to the end in one backward pass; slots at or below i are not written yet.
    bool covered = false;
    // With four tracks of which only slot 1 goes, slots 3 and 2 stay, slot 0 is copied to slot 1,
    // kept ends at 1 and the erase drops the first slot. The order of the kept tracks does not
    // change.
    std::size_t kept = tracks.size();
    std::uint32_t nextLayer = 0;
    for (std::size_t i = tracks.size(); i-- > 0;) {
        const Track& track = tracks[i];
        if (i + 1 == tracks.size() || nextLayer != track.layer)
            covered = false;
        nextLayer = track.layer;
        const bool remove = (track.mode == PlayMode::OnceRemove && IsTrackFinished(track)) ||
                            (track.fadeLength > 0.0f && track.fadePosition == track.fadeLength) || covered;
        // Set after the removal test, so a track never covers itself, only those before it in its
        // layer.
        covered = track.queued ? false : covered || track.fadePosition == 0.0f;
        if (!remove && --kept != i)
            tracks[kept] = track;
    }
    tracks.erase(tracks.begin(), tracks.begin() + static_cast<std::ptrdiff_t>(kept));

    // Listeners may play or stop tracks, so markers are reported after the pass.
    std::vector<mapped_const_string_ref> markers;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        Track& track = tracks[i];
        if (track.queued) {
            const Track* before = i == 0 ? nullptr : &tracks[i - 1];
            // A queued track starts when nothing precedes it in its layer, or when the track
            // before it fades out, has stopped or loops. The earlier track has already been moved
            // in this pass, so one that reaches its end now lets the next start in the same
            // update.
            const bool starts = before == nullptr || before->layer != track.layer || before->fadeLength > 0.0f ||
                                before->mode == PlayMode::Stop || before->mode == PlayMode::Loop;
            if (!starts)
                continue;
            track.queued = false;
        }
        // The clamp lands exactly on zero or on the full length, which the equality tests on
        // fadePosition rely on. From -0.1 with dt 0.25 the sum is 0.15, and the fade-in ends at 0.
        if (track.fadePosition != 0.0f)
            track.fadePosition = std::min(track.fadePosition + dt, track.fadeLength > 0.0f ? track.fadeLength : 0.0f);
        const float before = track.time;
        if (track.mode != PlayMode::Stop)
            track.time += track.rate * dt;
        const float d = GetTrackDuration(track);
        // Only ever raises the value here; UpdateNested sets it back to zero at the start of a
        // step.
        duration = std::max(duration, d);
        bool stillFrame = false;
        if (track.mode == PlayMode::Loop) {
            if (!(d > 0.0f) || !std::isfinite(d)) {
                // One frame (or no length) has nothing to wrap around.
                track.time = before;
                stillFrame = true;
            } else if (track.rate < 0.0f && track.time < 0.0f) {
                track.time = std::fmod(track.time, d);
                // fmod keeps the sign of the time: with length 2, -0.3 stays -0.3 and becomes 1.7
                // here.
                if (track.time < 0.0f)
                    track.time += d;
            } else if (track.rate >= 0.0f) {
                track.time = std::fmod(track.time, d);
            }
        } else {
            const bool pastEnd = track.rate > 0.0f && track.time + track.fadeOutTime > d;
            const bool pastStart = track.rate < 0.0f && track.time - track.fadeOutTime < 0.0f;
            if (track.fadeLength < 0.0f && track.fadeOutTime > 0.0f && (pastEnd || pastStart)) {
                track.fadePosition = track.fadeOutTime;
                track.fadeLength = track.fadeOutTime;
            }
            // Turning into Stop freezes the time, so the track holds its end frame, and it lets a
            // queued track behind it start.
            if (track.mode == PlayMode::OnceStop &&
                ((track.rate > 0.0f && track.time >= d) || (track.rate < 0.0f && track.time <= 0.0f)))
                track.mode = PlayMode::Stop;
        }
        // The index of a nested track counts players, not animations; its frames were advanced by
        // the nested player itself.
        if (!track.nested) {
            AdvanceFrame(track, markers);
            if (stillFrame)
                track.frameFraction = 0.0f;
        }
    }
    if (markerCallback) {
        for (const mapped_const_string_ref& marker : markers)
            markerCallback(marker);
    }
}

// Sets frame and frameFraction from the time and collects the markers of the frames entered since
// the last call. The frame left behind is not reported again, while frames skipped by a long step
// are.
void AnimationPlayer::AdvanceFrame(Track& track, std::vector<mapped_const_string_ref>& markers) const
{
    const RigidCharacterDefinition::Animation& animation = definition->animations[track.index];
    const float position = track.time * definition->frameRate;
    const float fraction = std::fmod(position, 1.0f);
    track.frameFraction = std::isfinite(fraction) ? fraction : 0.0f;
    const std::uint32_t previous = track.frame;
    const std::uint32_t next = FrameAt(track.time, definition->frameRate, animation.frameCount);
    track.frame = next;
    if (next == previous || !markerCallback || !MayReportMarkers(track))
        return;
    const auto report = [&](std::uint32_t frame) {
        const mapped_const_string_ref marker = definition->frames[animation.firstFrame + frame].marker;
        if (!marker.empty() && !IsNoInterpolation(marker))
            markers.push_back(marker);
    };
    if (next > previous) {
        for (std::uint32_t f = previous + 1; f <= next; ++f)
            report(f);
        return;
    }
    // A lower frame is taken as a wrap past the end. In ten frames, going from 8 to 1 reports 9,
    // then 0 and 1.
    for (std::uint32_t f = previous + 1; f < animation.frameCount; ++f)
        report(f);
    for (std::uint32_t f = 0; f <= next; ++f)
        report(f);
}

// During a crossfade only the track fading in reports markers. A track that is fading out, or that
// stands beside a fading one in its layer, stays silent, so two overlapping animations do not both
// fire.
bool AnimationPlayer::MayReportMarkers(const Track& track) const
{
    if (track.fadePosition != 0.0f && track.fadeLength < 0.0f)
        return true;
    return std::none_of(tracks.begin(), tracks.end(),
                        [&](const Track& t) { return t.layer == track.layer && t.fadePosition != 0.0f; });
}

void AnimationPlayer::SetRestPose()
{
    const auto& keys = definition->boneKeys;
    // The rest pose uses the first keys of the table, one for each bone; bones beyond the table
    // get a default matrix.
    for (std::size_t b = 0; b < pose.size(); ++b)
        pose[b] = b < keys.size() ? definition->GetKeyTransform(keys[b]) : fpMatrix43{};
}

void AnimationPlayer::Evaluate()
{
    std::size_t start = tracks.size();
    // A track of weight 1 overwrites the whole pose, so blending can begin at the topmost one. If
    // there is none, all playing tracks are blended from the first onto the rest pose; otherwise
    // the previous step's pose would show through.
    for (std::size_t i = tracks.size(); i-- > 0;) {
        if (!tracks[i].queued && GetEffectiveWeight(tracks[i]) >= 1.0f) {
            start = i;
            break;
        }
    }
    if (start == tracks.size()) {
        SetRestPose();
        start = 0;
    }
    for (std::size_t i = start; i < tracks.size(); ++i) {
        if (!tracks[i].queued)
            Blend(pose, tracks[i], GetEffectiveWeight(tracks[i]));
    }

    // The hidden bits come from the top track of at least half weight: a nested player's, or a frame's set.
    const std::vector<bool>* nestedSet = nullptr;
    VisibilitySet frameSet;
    bool chosen = false;
    // Hidden bits cannot be mixed, so one track supplies them all. With a track of weight 0.4 over
    // one of weight 1, the lower one decides. If no track reaches one half, the first set of the
    // definition is used.
    for (std::size_t i = tracks.size(); i-- > 0;) {
        const Track& track = tracks[i];
        if (track.queued || GetEffectiveWeight(track) < 0.5f)
            continue;
        chosen = true;
        if (track.nested) {
            nestedSet = &nested[track.index].visibility;
        } else {
            const auto& animation = definition->animations[track.index];
            frameSet = definition->visibilitySets[definition->frames[animation.firstFrame + track.frame].visibilitySet];
        }
        break;
    }
    if (!chosen && !definition->visibilitySets.empty())
        frameSet = definition->visibilitySets[0];
    // Without sets nothing is hidden; a short set leaves the rest clear.
    const std::size_t bits = visibility.size();
    std::fill(visibility.begin(), visibility.end(), false);
    if (nestedSet != nullptr)
        std::copy_n(nestedSet->begin(), std::min(bits, nestedSet->size()), visibility.begin());
    else
        for (std::size_t b = 0, n = std::min(bits, frameSet.size()); b < n; ++b)
            if (frameSet[b])
                visibility[b] = true;
}

namespace {

// What the samples of one track share: the keys of its frame and of the next, and how far between.
struct TrackFrames
{
    BoneKeyTable::Run keysA;
    BoneKeyTable::Run keysB;
    float fraction = 0.0f;
    // The axes keep frame A's: no next frame, no way along, or a "nointerp" next frame.
    bool holdAxes = true;
};

// For animation tracks only, since the index is used on the animation table. The last frame has
// itself as its next, so a loop does not blend from its last frame back to its first.
TrackFrames FramesOf(const RigidCharacterDefinition& definition, const AnimationPlayer::Track& track)
{
    const RigidCharacterDefinition::Animation& animation = definition.animations[track.index];
    QRN_ASSERT(track.frame < animation.frameCount, "a track's frame lies inside its animation");
    const std::uint32_t f = track.frame;
    const std::uint32_t n = std::min(f + 1, animation.frameCount - 1);
    const RigidCharacterDefinition::Frame& frameA = definition.frames[animation.firstFrame + f];
    const RigidCharacterDefinition::Frame& frameB = definition.frames[animation.firstFrame + n];
    TrackFrames frames;
    frames.keysA = definition.boneKeys.From(frameA.firstBoneKey);
    frames.keysB = definition.boneKeys.From(frameB.firstBoneKey);
    frames.fraction = track.frameFraction;
    frames.holdAxes = n == f || frames.fraction == 0.0f || IsNoInterpolation(frameB.marker);
    return frames;
}

// Bones are sampled four side by side.
constexpr std::size_t kBoneGroup = 4;

// The keys of a whole group of bones, as SampleFourBones takes them.
struct FourKeys
{
    const float* axesA[kBoneGroup];
    const float* axesB[kBoneGroup];
    const fpVector3* translationA[kBoneGroup];
    const fpVector3* translationB[kBoneGroup];
    // Bit i is set when bone i has to turn between its two keys: bones 0 and 2 give 5. Equal
    // matrix indices mean the same axes, so that bone needs no interpolation.
    unsigned turning = 0;
};

// Reads four bones from first on, so the caller must make sure that all four exist. The result
// points into the definition's tables and copies nothing.
FourKeys GatherFour(const RigidCharacterDefinition& definition, const TrackFrames& frames, std::uint32_t first)
{
    FourKeys four;
    for (std::size_t i = 0; i < kBoneGroup; ++i) {
        const BoneKey keyA = frames.keysA[first + i];
        const BoneKey keyB = frames.keysB[first + i];
        four.axesA[i] = definition.matrices[keyA.matrix].data();
        four.axesB[i] = definition.matrices[keyB.matrix].data();
        four.translationA[i] = &definition.translations[keyA.translation];
        four.translationB[i] = &definition.translations[keyB.translation];
        if (!frames.holdAxes && keyA.matrix != keyB.matrix)
            four.turning |= 1u << i;
    }
    return four;
}

// Bones first to first + count (fewer than a group) into out, one by one.
void SampleKeys(const RigidCharacterDefinition& definition, const TrackFrames& frames, std::uint32_t first,
                std::size_t count, fpMatrix43* out)
{
    // Bones that turn are packed to the front and interpolated together at the end: if bones 0 and
    // 2 of three turn, entries 0 and 1 hold them. The arrays limit count to kBoneGroup.
    float* turning[kBoneGroup];
    const float* ends[kBoneGroup];
    std::size_t turns = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const BoneKey keyA = frames.keysA[first + i];
        const BoneKey keyB = frames.keysB[first + i];
        fpMatrix43& sample = out[i];
        sample = definition.GetKeyTransform(keyA);
        const fpVector3 tA = definition.translations[keyA.translation];
        const fpVector3 tB = definition.translations[keyB.translation];
        // Translations move between the frames even when the axes are held, as before a "nointerp"
        // frame.
        const fpVector3 t = tA + (tB - tA) * frames.fraction;
        sample.t[0] = t.x;
        sample.t[1] = t.y;
        sample.t[2] = t.z;
        if (!frames.holdAxes && keyA.matrix != keyB.matrix) {
            ends[turns] = definition.matrices[keyB.matrix].data();
            turning[turns++] = &sample.m[0][0];
        }
    }
    InterpolateBoneAxes(turning, ends, turns, frames.fraction);
}

} // namespace

// Samples at the frame and fraction that Update last stored in the track, not at its current time.
// The track must play an animation, and the bone must exist in the definition.
fpMatrix43 SampleBone(const RigidCharacterDefinition& definition, const AnimationPlayer::Track& track,
                      std::uint32_t bone)
{
    fpMatrix43 sample;
    SampleKeys(definition, FramesOf(definition, track), bone, 1, &sample);
    return sample;
}

// Weight 0 leaves the pose alone, weight 1 replaces it, and anything between moves it toward the
// track. A nested track supplies the pose that its player's Evaluate left during UpdateNested.
void AnimationPlayer::Blend(std::vector<fpMatrix43>& into, const Track& track, float w) const
{
    if (w == 0.0f)
        return;
    if (track.nested) {
        const std::vector<fpMatrix43>& source = nested[track.index].pose;
        if (w == 1.0f) {
            into = source;
            return;
        }
        BlendBonesToward(into.data(), source.data(), std::min(into.size(), source.size()), w);
        return;
    }
    const TrackFrames frames = FramesOf(*definition, track);
    fpMatrix43 samples[kBoneGroup];
    // Ten bones are handled as two groups, at 0 and 4, and a rest of two at 8; only the rest goes
    // through the samples buffer.
    for (std::uint32_t first = 0; first < into.size(); first += kBoneGroup) {
        const std::size_t count = std::min(kBoneGroup, into.size() - first);
        if (count == kBoneGroup) {
            // A whole group is sampled straight into the pose, or blended into it from the samples
            // as they are made.
            const FourKeys four = GatherFour(*definition, frames, first);
            if (w == 1.0f)
                SampleFourBones(four.axesA, four.axesB, four.translationA, four.translationB, four.turning,
                                frames.fraction, into.data() + first);
            else
                SampleFourBonesToward(four.axesA, four.axesB, four.translationA, four.translationB, four.turning,
                                      frames.fraction, w, into.data() + first);
            continue;
        }
        SampleKeys(*definition, frames, first, count, samples);
        if (w == 1.0f)
            std::copy_n(samples, count, into.begin() + first);
        else
            BlendBonesToward(into.data() + first, samples, count, w);
    }
}

// For a nested track this is the longest duration its player met in its last step, so it is
// current only after UpdateNested.
float AnimationPlayer::GetTrackDuration(const Track& track) const
{
    return track.nested ? nested[track.index].duration : definition->animations[track.index].duration;
}

// The end depends on direction: the duration when playing forward, zero when playing backward. A
// track with rate 0 is never finished.
bool AnimationPlayer::IsTrackFinished(const Track& track) const
{
    return (track.rate > 0.0f && track.time >= GetTrackDuration(track)) || (track.rate < 0.0f && track.time <= 0.0f);
}

// Layer 0 sorts first, so the loop can leave at the first other layer, and last is then the top
// track of the base. An empty base layer counts as done. A track stopped half-way does not, and
// neither does a queued one that has yet to play in another mode.
bool AnimationPlayer::IsBaseLayerDone() const
{
    const Track* last = nullptr;
    for (const Track& track : tracks) {
        if (track.layer != 0)
            break;
        last = &track;
    }
    return last == nullptr || (last->mode == PlayMode::Stop && IsTrackFinished(*last));
}

// Fades in both directions count, and so does a queued track whose fade-in has not begun.
bool AnimationPlayer::IsLayerFading(std::uint32_t layer) const
{
    return std::any_of(tracks.begin(), tracks.end(),
                       [&](const Track& t) { return t.layer == layer && t.fadePosition != 0.0f; });
}

// Position and length share a sign, so one formula serves both directions: a fade-in at -0.2 of
// -0.5 gives 0.6, a fade-out at 0.3 of 1 gives 0.7. Easing and the track's weight are applied
// after that. The clamp to 1 makes a test for exactly 1 in Blend enough to detect full weight.
float AnimationPlayer::GetEffectiveWeight(const Track& track)
{
    const float fade = track.fadePosition == 0.0f ? 1.0f : 1.0f - track.fadePosition / track.fadeLength;
    // A division without a usable result makes the track invisible, so no NaN reaches the pose.
    if (!std::isfinite(fade))
        return 0.0f;
    const float w = track.weight * EvaluateEasing(track.easing, fade);
    return std::isnan(w) ? 0.0f : std::clamp(w, 0.0f, 1.0f);
}

} // namespace qrn
