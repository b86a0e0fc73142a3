/*
 * Answers the requests of fire actions by passing them to the part of the battle concerned: aiming
 * and shots go to the aim simulator, charges to the ability simulator, effects to the entity
 * simulator and poses to the rigid characters. Other answers are read straight from the World, the
 * menu definition or the player's settings. Nothing is kept between calls, so an answer holds for
 * the moment it is given. Where the settings, the session or an animated character is absent, the
 * queries fall back to a plain default.
 */
#include "Game/Battle/FireActionBattle.h"

#include <algorithm>
#include <vector>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/AbilitySimulator.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/AiTurnSimulator.h"
#include "Game/Battle/AimSimulator.h"
#include "Game/Battle/BarkSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Rules/PerkKinds.h"
#include "Game/World/Actor.h"
#include "Game/World/Effect.h"
#include "Game/World/World.h"

namespace qrn {

FireActionBattle::FireActionBattle(World& world, Simulator& simulator, TacticsController& tactics)
    : world_(&world), simulator_(&simulator), tactics_(&tactics)
{}

void FireActionBattle::ShowPreview(Actor& unit)
{
    tactics_->GetAim().ShowPreview(unit);
}

// Same call as ShowPreview: one entry of the aim simulator serves both the first showing and a
// later refresh.
void FireActionBattle::RefreshPreview(Actor& unit)
{
    tactics_->GetAim().ShowPreview(unit);
}

void FireActionBattle::RemovePreview(Actor& unit)
{
    tactics_->GetAim().RemovePreview(unit);
}

bool FireActionBattle::IsMuzzleClear(const Actor& unit) const
{
    return tactics_->GetAim().IsMuzzleClear(unit);
}

bool FireActionBattle::IsMuzzleClearAt(const fpVector2& position, const Actor& unit, float angle) const
{
    return tactics_->GetAim().IsMuzzleClearAt(position, unit, angle);
}

void FireActionBattle::Fire(Actor& unit, const DamageInfo& damage, Entity::ID target, bool skipAnimation)
{
    tactics_->GetAim().Fire(unit, &damage, target, skipAnimation);
}

void FireActionBattle::AimAtPoint(Actor& unit)
{
    AimSimulator::AimAtPoint(unit);
}

void FireActionBattle::SetActorWeapon(Actor& unit, const std::string& weapon)
{
    tactics_->SetActorWeapon(unit, weapon);
}

bool FireActionBattle::HasAdjacentEnemies(const iVector2& tile, const Actor& unit) const
{
    return tactics_->HasAdjacentEnemies(tile, unit);
}

void FireActionBattle::FaceNearestTarget(Actor& unit)
{
    tactics_->GetAiTurn().FaceNearestTarget(unit);
}

void FireActionBattle::ReleaseActorFocus(Actor& unit)
{
    tactics_->GetStandIns().camera->ReleaseActorFocus(unit);
}

void FireActionBattle::BarkCharging(Actor& unit)
{
    tactics_->GetBarks().BarkCharging(unit);
}

void FireActionBattle::PlaySoundAt(const fpVector2& position, const std::string& cue)
{
    world_->PlaySoundAt(position, 1.0f, mapped_const_string_ref::Intern(cue.c_str()), 1.0f);
}

bool FireActionBattle::IsProjectileInFlight() const
{
    return tactics_->IsProjectileInFlight();
}

// Moves the effect when the id still finds an entity, and then the name is not looked at;
// otherwise it spawns a new one. The caller has to keep the returned id for its next call, since
// it changes after a respawn and is a default id when spawning fails.
Entity::ID FireActionBattle::PlaceEffect(Entity::ID effect, const std::string& name, const fpVector2& point)
{
    if (Entity* found = effect.IsValid() ? world_->registry.Find(effect) : nullptr) {
        found->SetPosition(point);
        return effect;
    }
    Effect* spawned = simulator_->GetEntitySimulator().SpawnEffect(point, 0.0f, name, 0.0f, true);
    return spawned != nullptr ? spawned->id : Entity::ID();
}

void FireActionBattle::DestroyEntity(Entity::ID id)
{
    simulator_->GetEntitySimulator().DestroyEntityById(id);
}

std::int32_t FireActionBattle::GetChargeBeamCharges(const Actor& unit) const
{
    const PerkDataChargebeam* beam = simulator_->GetAbilitySimulator().GetChargebeamPerk(unit);
    return beam != nullptr ? beam->charges : 0;
}

std::int32_t FireActionBattle::GetChargeStepDamage(const Actor& unit, std::int32_t charges) const
{
    std::vector<std::int32_t> steps;
    if (charges <= 0 || !simulator_->GetAbilitySimulator().GetChargeStepDamage(unit, steps))
        return 0;
    // Charge counts start at 1 and the list at 0, and the last step stands for any count beyond
    // it: with steps 2, 4 and 7, two charges give 4 and five charges give 7.
    return steps[std::min(steps.size(), static_cast<std::size_t>(charges)) - 1];
}

// Sets the count to 0, so the charges go all together and not one at a time.
void FireActionBattle::SpendCharges(Actor& unit)
{
    simulator_->GetAbilitySimulator().SetCharges(unit, 0);
}

void FireActionBattle::SetAnimationInput(Actor& unit, const std::string& input)
{
    unit.PlayAnimation(input);
}

bool FireActionBattle::IsInAimPose(const Actor& unit) const
{
    // A unit without an animated character has no pose to wait for.
    if (world_->rigidCharacters == nullptr || unit.animationMachine == nullptr ||
        world_->rigidCharacters->FindCharacter(unit.id) == nullptr)
        return true;
    return world_->rigidCharacters->GetCurrentAnimation(unit) == "Aim";
}

// The setting is looked for before it is read, so a missing settings handler or entry means no
// direct aim.
bool FireActionBattle::IsDirectAim() const
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    return settings != nullptr && settings->HasSetting("Game.DirectAim") && settings->GetBool("Game.DirectAim");
}

// Gives 0 when the setting does not exist, so a caller that multiplies by this must allow for it.
float FireActionBattle::GetAimSensitivity() const
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    return settings != nullptr && settings->HasSetting("Game.AimSensitivity")
               ? settings->GetFloat("Game.AimSensitivity")
               : 0.0f;
}

// This is the session clock, which Game::Update advances by scaled time: it slows with the
// session's time scale and stands still while a cutscene plays. Without a session it is 0.
double FireActionBattle::GetBattleTime() const
{
    return world_->gameSession != nullptr ? world_->gameSession->sessionClock : 0.0;
}

fpVector2 FireActionBattle::GetPointerWorld(const UserInput& input) const
{
    return world_->ScreenToWorld({input.pointerX, input.pointerY});
}

// Refused while a queued step is unfinished, while the interface has taken the input
// (Game::HandleInput sets that flag) or while the HUD pointer timer runs. Otherwise mouse and
// keyboard allow it, and the menu definition can allow it for other devices too.
bool FireActionBattle::CanMouseAim(const UserInput& input) const
{
    if (HasUnfinishedStep(world_->sequenceQueue) || world_->interfaceTookInput || world_->hudPointerTimer > 0.0f)
        return false;
    return MenuDefinition::GetDefault().AlwaysShowAimGizmo || input.deviceKind == DeviceKind::MouseAndKeyboard;
}

bool FireActionBattle::IsMouseAimControl() const
{
    return MenuDefinition::GetDefault().AimMouseControl;
}

fpRect FireActionBattle::GetViewRect() const
{
    return world_->camera.visibleRect;
}

void FireActionBattle::MoveCamera(const fpVector2& delta)
{
    world_->camera.position = {world_->camera.position.x + delta.x, world_->camera.position.y + delta.y};
}

void FireActionBattle::TriggerCurrentAction(Actor& unit)
{
    tactics_->GetActions().TriggerCurrentAction(unit);
}

} // namespace qrn
