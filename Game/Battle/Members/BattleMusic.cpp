/*
 * Picks at most one music branch per step and writes the choice into the session's playback
 * request. The branches compare the wanted track with the current one before calling SetTrack,
 * because a repeated call would restart the fade. The level is worked out afterwards in each step
 * that has a session, since it depends on whether an override is active. Timers, the override flag
 * and the smoothed level carry over from step to step in this object.
 */
#include "Game/Battle/Members/BattleMusic.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/FrameTime.h"
#include "Game/World/Actor.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

PlaybackState& BattleMusic::Request() const
{
    return world_->gameSession->playback;
}

void BattleMusic::SetTrack(mapped_const_string_ref track, float fade, bool hold, int loop)
{
    PlaybackState& request = Request();
    // The old track has to be saved before it is overwritten, as the fade starts from it. Setting
    // the track that already plays would make both equal and lose the real predecessor.
    request.PreviousTrack = request.CurrentTrack;
    request.CurrentTrack = track;
    request.FadeTime = fade;
    request.Flag = hold;
    // Only a loop value of exactly 1 selects the second mode; any other value gives the first.
    request.Mode = loop == 1 ? PlaybackMode::Second : PlaybackMode::First;
    request.Elapsed = 0.0f;
}

void BattleMusic::UseAreaTrack(bool withFade)
{
    // Relies on the session being there: Update checks that before it gets here, and another
    // caller has to do the same.
    const GameSession& session = *world_->gameSession;
    if (session.persistent == nullptr || session.persistent->CurrentTerritory.empty())
        return;
    const std::string& name = session.persistent->CurrentTerritory;
    const TerritoryDefinition* territory = TerritoryDefinition::Find(name);
    if (territory == nullptr) {
        // Checked every step: said once per territory name.
        if (reportedTerritory_ != name) {
            reportedTerritory_ = name;
            LogLine(LogCategory::General, LogHandler::LevelWarning,
                    ("Definitions/territories.xml: no territory '" + name + "'; the music stays").c_str());
        }
        return;
    }
    if (territory->Music != Request().CurrentTrack)
        SetTrack(territory->Music, withFade ? kAreaFadeSeconds : 0.0f, false, 1);
}

void BattleMusic::Update(const FrameTime& timing)
{
    Update(timing.dt);
}

void BattleMusic::Update(float dt)
{
    GameSession* session = world_->gameSession;
    if (session == nullptr)
        return;
    const Constants& constants = Constants::GetDefault();
    const PlaybackState& request = Request();
    const EncounterRequest* pending = session->pendingEncounter.get();
    const EncounterDefinition* current = world_->encounter.get();

    if (!session->musicOverride.empty()) {
        // Remembers the override so that the step in which the name becomes empty again can be
        // recognised below.
        overrideActive_ = true;
        if (request.CurrentTrack.str() != session->musicOverride)
            SetTrack(mapped_const_string_ref::InternString(session->musicOverride), constants.OverrideFadeIn, false, 0);
    } else if (overrideActive_) {
        // Runs for a single step after an override: it asks for the territory's track with a fade,
        // and from the next step on the later branches choose again.
        overrideActive_ = false;
        UseAreaTrack(true);
    } else if (world_->missionComplete) {
        if (request.CurrentTrack != constants.MusicMissionVictory)
            SetTrack(constants.MusicMissionVictory, 0.0f, false, 1);
    } else if ((pending != nullptr && pending->Offered) ||
               (current != nullptr && world_->encounterPhase == EncounterState::Docking)) {
        // Without a current encounter the condition can only have held through the pending one, so
        // pending is not null here. With both present, the current encounter decides.
        const EncounterDefinition& encounter =
            current != nullptr ? *current : EncounterDefinition::Get(pending->EncounterName);
        // For other mission types this branch changes nothing, and the music stays as it is while
        // the offer or the docking lasts.
        if (encounter.MissionType == MissionType::Tolva && request.CurrentTrack != constants.MusicLoadout)
            SetTrack(constants.MusicLoadout, 0.0f, false, 1);
    } else if (current == nullptr) {
        UseAreaTrack(false);
    } else if (current->MissionType == MissionType::Bar) {
        UpdateBar(*current);
    } else if (current->MissionType == MissionType::Tolva) {
        UpdateTolva(*current, dt);
    }
    UpdateLevel(dt);
}

float BattleMusic::GetDistancePosition(float crossfadeDistance) const
{
    if (world_->encounterPhase != EncounterState::Battle)
        return kOffBattlePosition;
    const Entity* shipEntity = world_->registry.Find(world_->playerShipId);
    const TileMap* ship = shipEntity != nullptr ? dynamic_cast<const TileMap*>(shipEntity) : nullptr;
    const iVector2 cell = ship != nullptr ? ship->ExitTile : iVector2{};
    const fpVector2 centre(static_cast<float>(cell.x) * kTileWidthUnits + kTileWidthUnits / 2.0f,
                           static_cast<float>(cell.y) * kTileHeightUnits + kTileHeightUnits / 2.0f);
    const Actor* active = world_->GetActiveActor();
    const fpVector2 unit = active != nullptr ? active->GetPosition() : fpVector2();
    // Off the player's ship counts negative.
    const bool onShip = active == nullptr || world_->GetTileMapIdAt(*active) == world_->playerShipId;
    // Turns the signed distance into a position from 0 to 0.999. With a crossfade distance of 400,
    // a unit on board 200 units from the cell gives t = 600 / 800 = 0.75 and returns 0.25; 200
    // units away off the ship gives t = 0.25 and returns 0.75. The crossfade distance must be
    // above 0, which UpdateBar ensures.
    const float distance = (onShip ? 1.0f : -1.0f) * (centre - unit).Length();
    const float t = std::clamp((distance + crossfadeDistance) / (2.0f * crossfadeDistance), kMinDistancePosition, 1.0f);
    return 1.0f - t;
}

void BattleMusic::UpdateBar(const EncounterDefinition& encounter)
{
    const mapped_const_string_ref tension = encounter.MusicTension;
    if (tension.empty())
        return;
    const float distance = encounter.CrossfadeDistance;
    // Without a crossfade distance the track simply switches; leaving here also keeps a zero
    // divisor out of GetDistancePosition.
    if (distance <= 0.0f) {
        if (Request().CurrentTrack != tension)
            SetTrack(tension, 0.0f, false, 1);
        return;
    }
    if (Request().CurrentTrack != tension)
        SetTrack(tension, 1.0f, true, 1);
    PlaybackState& request = Request();
    // Elapsed is set by hand in each step, so the fade follows the unit back and forth instead of
    // running with time. With the fade time of 1 requested above, it equals the position itself.
    request.Elapsed = request.FadeTime * GetDistancePosition(distance);
}

void BattleMusic::UpdateTolva(const EncounterDefinition& encounter, float dt)
{
    const Constants& constants = Constants::GetDefault();
    if (world_->enemiesAlerted || world_->alarmActive) {
        if (Request().CurrentTrack != encounter.MusicCombat) {
            SetTrack(encounter.MusicCombat, constants.CombatIntroFade, false, 1);
            // Armed only when the combat track starts. The countdown further down does not run
            // while the alert lasts, because this branch returns first.
            combatOutroTimer_ = constants.CombatOutroDelay;
        }
        return;
    }
    if (Request().CurrentTrack == encounter.MusicTension)
        return;
    // Counts quiet time while another track than the tension track plays. With a delay of 5 and
    // steps of 0.5, the tenth quiet step reaches 0 and switches. A timer already at 0, as before
    // the first combat, lets the tension track start at once.
    combatOutroTimer_ -= dt;
    if (combatOutroTimer_ > 0.0f)
        return;
    combatOutroTimer_ = 0.0f;
    SetTrack(encounter.MusicTension, constants.CombatOutroFade, false, 1);
}

void BattleMusic::UpdateLevel(float dt)
{
    const Constants& constants = Constants::GetDefault();
    if (FindActiveConversation(world_->sequenceQueue) != nullptr)
        timeSinceConversation_ = 0.0f;
    else
        timeSinceConversation_ += dt;
    const float factor = overrideActive_ ? constants.OverrideConversationFactor : constants.ConversationFactor;
    // The lowered level outlasts the conversation by the fade delay, so short gaps between
    // conversations do not make the music swell. The time starts at infinity, which gives full
    // level before the first conversation.
    const float goal = timeSinceConversation_ < constants.ConversationFadeDelay ? factor : 1.0f;
    // The fade time is the time for a change of 1.0; a time of 0 jumps.
    const float step = constants.ConversationFadeTime > 0.0f ? dt / constants.ConversationFadeTime
                                                             : std::numeric_limits<float>::infinity();
    const float remaining = goal - level_;
    // Moves towards the goal without overshooting. With a fade time of 2 and steps of 0.5, a
    // change from 1.0 to 0.4 goes 0.75, 0.5, 0.4.
    level_ += std::copysign(std::min(step, std::fabs(remaining)), remaining);
    // The caps below work on this copy, so the end-game and victory fades leave the smoothed level
    // untouched.
    float out = std::min(level_, 1.0f);
    if (const auto* endGame = dynamic_cast<const SequenceEndGame*>(FindFrontStep(world_->sequenceQueue, "endGame"))) {
        if (endGame->duration > 0.0f) {
            // The cube keeps the music up for long and drops it late: halfway through, the cap is
            // still 1 - 0.125 = 0.875. Past the end it turns negative, which the minimum in the
            // last line catches.
            const float r = endGame->elapsed / endGame->duration;
            out = std::min(out, 1.0f - r * r * r);
        }
    }
    if (const auto* victory = dynamic_cast<const SequenceVictory*>(FindPendingVictoryStep(world_->sequenceQueue)))
        out = std::min(out, victory->musicLevel);
    world_->gameSession->musicLevel = std::max(out, kMinMusicLevel);
}

} // namespace qrn
