#pragma once
// The battle's music choice: once per step it writes the session's music request (which track,
// how it fades in) and the music level; the world audio plays what it asks for. In order: a
// script's override track, the mission-complete track, the loadout track, then the current
// encounter's tension and combat tracks (or, in a "bar" mission, a crossfade driven by the active
// unit's distance from the player's ship), else the current territory's music.
#include <limits>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"

namespace qrn {

class EncounterDefinition;
class Simulator;
class World;
struct FrameTime;
struct PlaybackState;

class BattleMusic
{
public:
    // Seconds of the crossfade back to the territory's music once an override has ended.
    static constexpr float kAreaFadeSeconds = 2.0f;
    // The distance crossfade's position outside the battle phase: nearly all previous track.
    static constexpr float kOffBattlePosition = 0.01f;
    static constexpr float kMinDistancePosition = 0.001f;
    static constexpr float kMinMusicLevel = 0.01f;

    BattleMusic(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    BattleMusic(const BattleMusic&) = delete;
    BattleMusic& operator=(const BattleMusic&) = delete;

    void Update(const FrameTime& timing);
    void Update(float dt);
    // previous = current, current = track, elapsed 0, the rest from the arguments.
    void SetTrack(mapped_const_string_ref track, float fade, bool hold, int loop);
    void UseAreaTrack(bool withFade);
    void UpdateLevel(float dt);

    // The bar mission's crossfade position: 1 - t for the active unit's signed distance from the
    // player ship's reference cell (positive off the ship), 0.01 outside the battle phase.
    float GetDistancePosition(float crossfadeDistance) const;

    float GetLevel() const { return level_; }
    bool IsOverrideActive() const { return overrideActive_; }
    float GetCombatOutroTimer() const { return combatOutroTimer_; }

private:
    PlaybackState& Request() const;
    void UpdateBar(const EncounterDefinition& encounter);
    void UpdateTolva(const EncounterDefinition& encounter, float dt);

    [[maybe_unused]] Simulator* simulator_;
    World* world_;
    float combatOutroTimer_ = 0.0f;
    float timeSinceConversation_ = std::numeric_limits<float>::infinity();
    float level_ = 1.0f;
    bool overrideActive_ = false;
    // The missing territory last reported.
    std::string reportedTerritory_;
};

} // namespace qrn
