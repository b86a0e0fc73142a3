#pragma once
// Plays a rigid character's animations as layered tracks. This model keeps the requests it was given
// and the tracks they made, runs track time, finishes a OnceStop track at its animation's length and
// raises the markers a track passes; it blends no poses yet.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

class RigidCharacterDefinition;
struct CharacterAnimation;

#define QRN_PLAY_MODE_WORDS(X)                                                                                         \
    X(OnceStop, 0, "OnceStop")                                                                                         \
    X(OnceRemove, 1, "OnceRemove")                                                                                     \
    X(Loop, 2, "Loop")                                                                                                 \
    X(Stop, 3, "Stop")
QRN_VOCABULARY(PlayMode, std::int32_t, QRN_PLAY_MODE_WORDS)

// Exact names; anything else is OnceStop.
PlayMode ParsePlayMode(const std::string& text);

// What ModifyTracks changes and how StopTracks stops.
enum AnimationRequestFlags : std::int32_t
{
    kStopAtOnce = 0x1,
    kStopOverTime = 0x4,
    kStopAllLayers = 0x8,
    kModifyRate = 0x10,
    kModifyWeight = 0x100,
};

struct AnimationRequest
{
    std::int32_t layer = 0;
    // Used when the name is empty: the aimed compound to play.
    std::int32_t animationIndex = 0;
    std::string animationName;
    PlayMode playMode = PlayMode::OnceStop;
    EasingType fadeEasing = EasingType::SmoothStep;
    // Seconds; negative counts back from the animation's end.
    float startTime = 0.0f;
    // 1 is normal speed; negative plays backward.
    float rate = 1.0f;
    float fadeInTime = 0.0f;
    float fadeOutTime = 0.0f;
    float weight = 1.0f;
    std::uint8_t reserved = 0;
    std::int32_t flags = 0;
};

struct StopRequest
{
    std::int32_t layer = 0;
    float time = 0.0f;
    std::int32_t flags = 0;
};

struct AnimationTrack
{
    AnimationRequest request;
    // Null for an aimed compound, which has no length of its own.
    const CharacterAnimation* animation = nullptr;
    float time = 0.0f;
    // Seconds left of a fade-out; negative while the track is not fading out.
    float fadeOutLeft = -1.0f;
    bool finished = false;
};

class AnimationPlayer
{
public:
    // What the player was asked, in order.
    struct Record
    {
        enum Kind
        {
            Play,
            Modify,
            Stop,
        };
        Kind kind = Play;
        AnimationRequest request;
        StopRequest stop;
    };

    explicit AnimationPlayer(std::shared_ptr<const RigidCharacterDefinition> definition);
    AnimationPlayer(const AnimationPlayer&) = delete;
    AnimationPlayer& operator=(const AnimationPlayer&) = delete;

    // A new track on the request's layer replaces the tracks there. An unknown animation name makes
    // no track; mode Stop stops the layer at once.
    void Play(const AnimationRequest& request);
    // Changes the rate (flag 0x10) and the weight (0x100) of the tracks of the request's layer.
    void ModifyTracks(const AnimationRequest& request);
    // Flag 1 removes at once, 4 fades out over the time (removing at once when it is 0 or less),
    // 8 takes every layer instead of the one given.
    void StopTracks(const StopRequest& request);
    // Runs track time and fade-outs, raising the markers passed.
    void Update(float dt);

    // The newest track of layer 0 is a finished OnceStop track.
    bool IsBaseLayerFinished() const;
    // Null when the layer has no track.
    const AnimationTrack* FindTrack(std::int32_t layer) const;
    const std::vector<AnimationTrack>& GetTracks() const { return tracks_; }
    const std::vector<Record>& GetRecords() const { return records_; }

    // The name of each marker a track passes.
    Event<const std::string&> markerEvent;

private:
    // Markers in (from, to] going forward, [to, from) going backward.
    void RaiseMarkers(const AnimationTrack& track, float from, float to);
    // The new time of a looping track; raises the markers of each lap.
    float AdvanceLoop(const AnimationTrack& track, float from, float delta);

    std::shared_ptr<const RigidCharacterDefinition> definition_;
    std::vector<AnimationTrack> tracks_;
    std::vector<Record> records_;
    std::vector<std::string> pendingMarkers_;
};

} // namespace qrn
