#pragma once
// The audio of a running game: two sound spaces over the game's sound player (the world space
// follows the battle camera and fades with distance, the screen space keeps the volume), the
// session's queued sound requests, ambient loops of objects and effects whose definition has a
// ConstantSound, and the session's music request carried out by crossfading between the two
// music players. Made by the Game with the World, updated after the Simulator.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Audio/MusicSelection.h"
#include "Framework/Code/Common/Audio/SoundSpace.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Battle/GamePresentation.h"

namespace qrn {

class Entity;
class IMusicPlayer;
class World;

class WorldAudio : public IWorldAudio
{
public:
    // The world listener hangs this far above the camera; the world space's distance curve.
    static constexpr float kListenerHeightUnits = 2500.0f;
    static constexpr float kInnerRadiusUnits = 800.0f;
    static constexpr float kOuterRadiusUnits = 3500.0f;
    static constexpr float kNearGain = 1.0f;
    static constexpr float kFarGain = 0.1f;
    // A loop quieter than this stops, and starts again from its beginning once louder.
    static constexpr float kLoopSilentGain = 0.001f;
    // A new track of a crossfade starts almost silent.
    static constexpr float kCrossfadeStartVolume = 0.01f;
    // A play-once track that is not playing this long after the first update has ended.
    static constexpr double kTrackEndGraceSeconds = 1.0;

    // Null music players leave the music alone; a null sound player plays nothing; a null
    // selection is replaced by one of the object's own.
    WorldAudio(IMusicPlayer* musicPlayer0, IMusicPlayer* musicPlayer1, ISoundPlayer* sounds, World& world,
               MusicSelection* selection = nullptr);
    ~WorldAudio() override;
    WorldAudio(const WorldAudio&) = delete;
    WorldAudio& operator=(const WorldAudio&) = delete;

    void Update(const FrameTime& timing) override;

    void OnEntityAdded(Entity& entity);
    void OnEntityRemoved(Entity& entity);
    void OnEncounterStart();
    void OnCutsceneFinished();

    struct AmbientLoop
    {
        mapped_const_string_ref cue;
        float volume = 0.0f;
        // World units at which the loop falls silent.
        float range = 0.0f;
        SoundHandle handle = 0;
    };

    SoundSpace& GetWorldSpace() { return worldSpace_; }
    SoundSpace& GetScreenSpace() { return screenSpace_; }
    const std::unordered_map<const Entity*, AmbientLoop>& GetLoops() const { return loops_; }
    const std::string& GetCurrentTrack() const { return currentTrack_; }

private:
    void AddLoop(const Entity& entity, mapped_const_string_ref cue, float volume, float range);
    void PlayQueuedSounds();
    void UpdateLoops();
    void UpdateMusic(float dt);
    void StartTrack();
    IMusicPlayer& Player(std::int32_t index) const;

    IMusicPlayer* musicPlayer0_;
    IMusicPlayer* musicPlayer1_;
    // Stands in for a missing sound player; declared before the spaces, which outlive it otherwise.
    NullSoundPlayer silent_;
    SoundSpace worldSpace_;
    SoundSpace screenSpace_;
    World* world_;
    MusicSelection ownSelection_;
    MusicSelection* selection_;
    std::string currentTrack_;
    double startClock_ = 0.0;
    fpVector2 cameraPosition_;
    std::vector<EventConnection> connections_;
    std::unordered_map<const Entity*, AmbientLoop> loops_;
};

// The game's world audio over the context's sound and music players.
std::unique_ptr<IWorldAudio> CreateWorldAudio(GameContext& context, World& world);

} // namespace qrn
