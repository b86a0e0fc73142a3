/*
 * Answers the support actions by translating between their plain values and the battle's own
 * objects. Actions hand in units, ids and strings; the methods find the right member through the
 * Simulator or the tactics controller and turn its pointers into ids, tiles or empty results.
 * Actions therefore never hold perk data, graph nodes or sequence steps. Missing things mostly
 * come back as an empty list, an empty optional, zero or false, so callers need no extra null
 * tests.
 */
#include "Game/Battle/SupportActionBattle.h"

#include <algorithm>

#include "Game/Battle/AbilitySimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/Targeting.h"
#include "Game/Battle/WorldTextSimulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Rules/PerkKinds.h"
#include "Game/World/Actor.h"
#include "Game/World/Effect.h"
#include "Game/World/Graph.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The interaction kinds a turret answers to when it switches itself on: every one.
constexpr std::int32_t kTurretTriggerMask = 7;

} // namespace

// Keeps the three addresses without owning them; they are used unchecked later, so they must stay
// valid as long as this object is called.
SupportActionBattle::SupportActionBattle(World& world, Simulator& simulator, TacticsController& tactics)
    : world_(&world), simulator_(&simulator), tactics_(&tactics)
{}

// The session has no switch that turns perks off yet; they are always on.
bool SupportActionBattle::ArePerksOff() const
{
    return false;
}

// A unit without the leader perk gives an empty list. The stored numbers are wrapped as ids
// without asking the registry, so a caller has to look each one up before using it as a unit.
std::vector<Entity::ID> SupportActionBattle::GetLeaderFollowers(const Actor& unit) const
{
    std::vector<Entity::ID> ids;
    if (const PerkDataLeader* leader = simulator_->GetAbilitySimulator().GetLeaderPerk(unit)) {
        for (const std::uint32_t id : leader->followerIds)
            ids.emplace_back(id);
    }
    return ids;
}

bool SupportActionBattle::HasChargeBeamPerk(const Actor& unit) const
{
    return simulator_->GetAbilitySimulator().GetChargebeamPerk(unit) != nullptr;
}

// Zero means either no perk or a perk with no charges left; HasChargeBeamPerk tells the two apart.
std::int32_t SupportActionBattle::GetCharges(const Actor& unit) const
{
    const PerkDataChargebeam* chargebeam = simulator_->GetAbilitySimulator().GetChargebeamPerk(unit);
    return chargebeam != nullptr ? chargebeam->charges : 0;
}

// The ability member fills the list through its out parameter; if it adds nothing, the caller gets
// an empty list.
std::vector<std::int32_t> SupportActionBattle::GetChargeStepHeal(const Actor& unit) const
{
    std::vector<std::int32_t> steps;
    simulator_->GetAbilitySimulator().GetChargeStepHeal(unit, steps);
    return steps;
}

void SupportActionBattle::SetCharges(Actor& unit, std::int32_t charges)
{
    simulator_->GetAbilitySimulator().SetCharges(unit, charges);
}

void SupportActionBattle::ShowWorldText(GameObject& object, const std::string& style, const std::string& text)
{
    simulator_->GetWorldTextSimulator().ShowActorWorldText(object, style, text);
}

void SupportActionBattle::SpawnAttachedEffect(Actor& unit, const std::string& effect, const std::string& bone)
{
    // The effect starts at the middle of the unit's bounds: x 10 with width 4 gives 12.
    const fpRect bounds = unit.GetBounds();
    const fpVector2 centre{bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f};
    Effect* spawned = simulator_->GetEntitySimulator().SpawnEffect(centre, 0.0f, effect, 0.0f, true);
    // The spawn can yield nothing, and then there is no effect to attach.
    if (spawned == nullptr)
        return;
    // The link is the unit's id, not its address, and the bone name is stored without checking
    // that the unit has such a bone.
    spawned->attachedId = unit.id;
    spawned->boneName = mapped_const_string_ref::Intern(bone.c_str());
}

void SupportActionBattle::UpdateAchievementCounter(const std::string& counter, std::int32_t amount)
{
    Achievements::UpdateCounter(counter.c_str(), amount, false, true);
}

void SupportActionBattle::ApplyModifier(Actor& unit, const std::string& modifier)
{
    tactics_->GetModifiers().ApplyModifier(unit, modifier);
}

void SupportActionBattle::ApplyModifierInRadius(Actor& source, const std::string& modifier, bool friends, float range,
                                                float losRange)
{
    tactics_->GetModifiers().ApplyModifierInRadius(source, modifier, friends, range, losRange);
}

// Goes through the combat member's ordinary damage path, with an empty HitInfo because no shot
// lies behind it. CanCrit is off so that the amount asked for is not raised by a critical hit, and
// the unit's own seed is handed along.
void SupportActionBattle::TakeDamage(Actor& unit, std::int32_t amount)
{
    DamageInfo damage;
    damage.Amount = amount;
    damage.CanCrit = false;
    simulator_->GetCombatSimulator().ApplyDamage(HitInfo{}, unit.id, damage, unit.seed);
}

void SupportActionBattle::SetAnimationInput(Actor& unit, const std::string& input)
{
    unit.PlayAnimation(input);
}

std::string SupportActionBattle::GetCurrentAnimation(const Actor& unit) const
{
    // Both the character member and this unit's character must exist before the animation is asked
    // for; otherwise the answer is an empty name.
    if (world_->rigidCharacters == nullptr || world_->rigidCharacters->FindCharacter(unit.id) == nullptr)
        return {};
    return std::string(world_->rigidCharacters->GetCurrentAnimation(unit));
}

void SupportActionBattle::ActivateTurret(Actor& turret)
{
    // The result is dropped, so the call is made for its effect, not for its answer. No unit does
    // the interacting, hence the null first argument; TacticsController::ActivateTurrets passes
    // the turret itself there.
    simulator_->GetInteractionSimulator().CanInteract(nullptr, turret, kTurretTriggerMask, true, false, true);
}

bool SupportActionBattle::HasHostileWithin(const ActionContext& context, float distance) const
{
    // The targeting call also reports the nearest hostile and its distance; both are needed only
    // to make the call and are thrown away.
    GameObject* nearest = nullptr;
    float found = 0.0f;
    return tactics_->GetStandIns().targeting.FindNearestHostileWithin(context, distance, nearest, found);
}

void SupportActionBattle::DestroyEntity(Entity::ID id)
{
    simulator_->GetEntitySimulator().DestroyEntityById(id);
}

void SupportActionBattle::PostProjectile(float cameraLingerSeconds)
{
    // The linger time can only be written on a step that was really posted; with no step the value
    // is dropped.
    if (SequenceProjectile* step = simulator_->GetSequenceSimulator().PostProjectile())
        step->lingerTime = cameraLingerSeconds;
}

float SupportActionBattle::GetCameraLingerTimeHurt() const
{
    return Constants::GetDefault().CameraLingerTimeHurt;
}

std::optional<iVector2> SupportActionBattle::FindFloorNodeBelow(const iVector2& tile, std::int32_t maxRows) const
{
    // Hands out the node's tile instead of the node, so the caller does not depend on the graph's
    // memory.
    const GraphNode* node = simulator_->GetTileMapSimulator().FindFloorNodeBelow(tile, maxRows);
    if (node == nullptr)
        return std::nullopt;
    return iVector2{node->tileX, node->tileY};
}

std::vector<Entity::ID> SupportActionBattle::GetObjectsInRect(const fpRect& rect) const
{
    std::vector<Entity*> found;
    simulator_->GetPhysicsSimulator().GetObjectsInRect(ToNumber(CollisionType::Actor), rect, found);
    std::vector<Entity::ID> ids;
    // The raw hit count is an upper bound, since duplicates are dropped below.
    ids.reserve(found.size());
    // The linear search keeps the order of first report: hits 5, 5, 7, 5 give 5, 7.
    for (const Entity* entity : found) {
        // The query reports a unit once per fixture.
        if (std::find(ids.begin(), ids.end(), entity->id) == ids.end())
            ids.push_back(entity->id);
    }
    return ids;
}

bool SupportActionBattle::IsValidTarget(const ActionContext& context, Entity::ID target) const
{
    // The id may belong to an entity that is gone or is no unit; both are refused here, before the
    // cast that relies on it.
    const Entity* entity = world_->registry.Find(target);
    if (entity == nullptr || !entity->IsActor())
        return false;
    return Targeting::IsValidTarget(context, static_cast<const GameObject&>(*entity));
}

std::optional<iVector2> SupportActionBattle::GetCurrentNode(const Actor& unit) const
{
    // A unit that stands on no graph node gives an empty result, which callers must expect.
    const GraphNode* node = unit.locomotion.node;
    if (node == nullptr)
        return std::nullopt;
    return iVector2{node->tileX, node->tileY};
}

void SupportActionBattle::SpawnGameObject(const std::string& name, const fpVector2& position)
{
    // The entity member takes the position first and the name second, the reverse of this
    // interface; SpawnActor swaps them likewise.
    simulator_->GetEntitySimulator().SpawnGameObject(position, name, false);
}

void SupportActionBattle::SpawnActor(const std::string& name, const fpVector2& position)
{
    simulator_->GetEntitySimulator().SpawnActorAt(position, name, false);
}

} // namespace qrn
