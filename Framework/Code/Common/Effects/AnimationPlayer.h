#pragma once
// Poses one rigid character: a list of tracks, sorted by layer, each playing an animation of the
// definition or the pose of a nested player; tracks fade in and out with eased weights and blend
// layer over layer into one pose (each bone relative to its parent), the hidden bits of quads and
// empties, and the markers of the frames passed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Framework/Code/Common/Effects/BoneTransform.h"

namespace qrn {

class RigidCharacterDefinition;

#define QRN_PLAY_MODE_WORDS(X)                                                                                         \
    X(OnceStop, 0, "OnceStop")                                                                                         \
    X(OnceRemove, 1, "OnceRemove")                                                                                     \
    X(Loop, 2, "Loop")                                                                                                 \
    X(Stop, 3, "Stop")
QRN_VOCABULARY(PlayMode, std::int32_t, QRN_PLAY_MODE_WORDS)

// Exact names; anything else is OnceStop.
PlayMode ParsePlayMode(const std::string& text);

// What ModifyTracks changes on the tracks of a layer.
#define QRN_MODIFY_TRACK_WORDS(X)                                                                                      \
    X(None, 0x0, nullptr)                                                                                              \
    X(Mode, 0x4, "Mode")                                                                                               \
    X(Time, 0x8, "Time")                                                                                               \
    X(Rate, 0x10, "Rate")                                                                                              \
    X(FadeIn, 0x20, "FadeIn")                                                                                          \
    X(Easing, 0x40, "Easing")                                                                                          \
    X(FadeOut, 0x80, "FadeOut")                                                                                        \
    X(Weight, 0x100, "Weight")
QRN_FLAGS(ModifyTrackFlags, std::uint32_t, QRN_MODIFY_TRACK_WORDS)

// How StopTracks stops.
#define QRN_STOP_TRACK_WORDS(X)                                                                                        \
    X(None, 0x0, nullptr)                                                                                              \
    X(AtOnce, 0x1, "AtOnce")                                                                                           \
    X(RemoveUnfaded, 0x2, "RemoveUnfaded")                                                                             \
    X(OverTime, 0x4, "OverTime")                                                                                       \
    X(AllLayers, 0x8, "AllLayers")
QRN_FLAGS(StopTrackFlags, std::uint32_t, QRN_STOP_TRACK_WORDS)

class AnimationPlayer
{
public:
    struct Track
    {
        std::uint32_t layer = 0;
        // Into the definition's animations, or into nested for a nested track.
        std::uint32_t index = 0;
        std::uint32_t frame = 0;
        // Seconds.
        float time = 0.0f;
        // Between frame and the next one, 0..1.
        float frameFraction = 0.0f;
        float rate = 1.0f;
        EasingType easing = EasingType::SmoothStep;
        // Elapsed part of the fade: rises from -fadeIn to 0 while fading in, from 0 to fadeLength
        // while fading out; 0 when no fade runs.
        float fadePosition = 0.0f;
        // Negative: fading in (-1: no fade); positive: fading out.
        float fadeLength = -1.0f;
        float weight = 1.0f;
        // Seconds of the end fade and of StopTracks.
        float fadeOutTime = 0.0f;
        bool nested = false;
        // Waits for the track before it.
        bool queued = false;
        PlayMode mode = PlayMode::OnceStop;
    };

    struct Request
    {
        std::uint32_t layer = 0;
        // The nested player to play when name is empty.
        std::uint32_t index = 0;
        std::string name;
        PlayMode mode = PlayMode::OnceStop;
        EasingType easing = EasingType::SmoothStep;
        // Seconds; for a named animation a negative value counts back from its end.
        float start = 0.0f;
        float rate = 1.0f;
        float fadeIn = 0.0f;
        float fadeOut = 0.0f;
        float weight = 1.0f;
        bool queued = false;
        // ModifyTracks only.
        ModifyTrackFlags flags = ModifyTrackFlags::None;
    };

    struct StopRequest
    {
        std::uint32_t layer = 0;
        // Seconds.
        float time = 0.0f;
        StopTrackFlags flags = StopTrackFlags::None;
    };

    // The definition must outlive the player (the character holds it).
    explicit AnimationPlayer(const RigidCharacterDefinition& definition);

    // An unknown name, an animation without frames or a nested index past nested adds nothing.
    void Play(const Request& request);
    void ModifyTracks(const Request& request);
    void StopTracks(const StopRequest& request);
    // Three new players for the same definition; the index of the first.
    std::uint32_t AddNestedPlayers();

    // One step, in this order.
    void UpdateNested(float dt);
    void Update(float dt);
    void Evaluate();

    // Blends one track into the pose with weight w.
    void Blend(std::vector<fpMatrix43>& into, const Track& track, float w) const;

    bool IsTrackFinished(const Track& track) const;
    bool IsBaseLayerDone() const;
    bool IsLayerFading(std::uint32_t layer) const;
    // The animation's duration, or the nested player's.
    float GetTrackDuration(const Track& track) const;
    // weight times the eased fade value, limited to 0..1; 0 when the fade value is undefined.
    static float GetEffectiveWeight(const Track& track);

    const RigidCharacterDefinition* definition;
    std::vector<Track> tracks;
    // Per bone, relative to its parent.
    std::vector<fpMatrix43> pose;
    // Bit q for quad q, then one bit per empty; set means hidden.
    std::vector<bool> visibility;
    std::vector<AnimationPlayer> nested;
    // The longest duration among the current tracks.
    float duration = 0.0f;
    std::function<void(mapped_const_string_ref)> markerCallback;

private:
    // Frame and fraction from the time; collects the markers passed.
    void AdvanceFrame(Track& track, std::vector<mapped_const_string_ref>& markers) const;
    bool MayReportMarkers(const Track& track) const;
    void SetRestPose();
};

// The sample of the animation track's bone: the two frames' keys interpolated by frameFraction.
fpMatrix43 SampleBone(const RigidCharacterDefinition& definition, const AnimationPlayer::Track& track,
                      std::uint32_t bone);

} // namespace qrn
