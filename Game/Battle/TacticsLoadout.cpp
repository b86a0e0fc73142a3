// The units' build and stance: composed definition and action list, perks, weapons and hats and
// their record in the crew roster, cover, adjacent enemies, the charge effect, and the end of an
// activation.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/AiTurnSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Items/CharacterBuild.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/EntityBodies.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Effect.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

namespace {

// The crew roster's values: weapon, two utilities, hat.
constexpr std::size_t kRosterWeapon = 0;
constexpr std::size_t kRosterHat = 3;
// The six side tiles a melee enemy may stand on.
constexpr iVector2 kSideOffsets[] = {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}};
// Registration states of an entity.
constexpr std::int32_t kRegistering = 0;
constexpr std::int32_t kLoaded = 1;
constexpr std::int32_t kRegistered = 2;
// The AI state in which a unit has chosen its order.
constexpr std::int32_t kOrderChosen = 2;

// A world without a session reads as GameState::None, so UpdateCover and RefreshAdjacency treat it
// as not in battle instead of failing.
GameState SessionMode(const World& world)
{
    return world.gameSession != nullptr ? world.gameSession->GetGameState() : GameState::None;
}

// The entity handlers at the end rely on this test before they cast the entity to Actor.
bool IsUnit(const Entity& entity)
{
    return entity.type == EntityType::GameObject && entity.IsActor();
}

// What the build reads of a unit in battle: its perks and its active modifier instances.
class UnitBuild final : public CharacterBuildUnit
{
public:
    // Keeps a bare pointer, so the build must not outlive the unit. RefreshActions makes one on
    // its stack for a single composition.
    explicit UnitBuild(const Actor& unit) : unit_(&unit) {}

    std::vector<std::string> PerkNames() const override
    {
        std::vector<std::string> names;
        for (const auto& perk : unit_->perks)
            names.emplace_back(perk->name.c_str());
        return names;
    }

    // Inactive instances are left out: three instances of a modifier with one inactive count as 2.
    // A modifier the unit does not carry counts as 0.
    int ActiveModifierInstances(const std::string& modifier) const override
    {
        const auto found = unit_->modifiers.find(modifier);
        if (found == unit_->modifiers.end())
            return 0;
        return static_cast<int>(std::count_if(found->second.begin(), found->second.end(),
                                              [](const ModifierInstance& instance) { return instance.active; }));
    }

private:
    const Actor* unit_;
};

// The amounts are added to the target, so several changes pile up. Whatever else the target holds
// stays as it was.
void AddDamageModifier(DamageInfo& target, const DamageInfo& change)
{
    target.Amount += change.Amount;
    target.AmountExtra += change.AmountExtra;
    target.CritAmount += change.CritAmount;
}

// A missing property and an unset one both give the empty string, so the caller needs one test
// only.
std::string PropertyText(const PropertyMap& map, const char* name)
{
    const Variant* value = map.Find(name);
    return value != nullptr && value->IsSet() ? value->ToString() : std::string();
}

} // namespace

// Works in three stages: compose a new definition from the roster, difficulty, perks and active
// modifiers; bring the action list in line with it; then adjust points, movement and hit points by
// comparing old and new. The new definition is installed only near the end because those
// comparisons need the old one.
void TacticsController::RefreshActions(Actor& unit)
{
    // Reused between calls so that a refresh in the frame loop allocates nothing once warm.
    static StatSourceList changeSets;
    // The list is shared by all calls and holds pointers into modifier definitions. It is read
    // until the action changes are applied, so nothing called before that point may start another
    // refresh.
    changeSets.clear();
    for (const auto& [name, instances] : unit.modifiers) {
        // Each active instance adds its own entry, so stacking works by repetition: two instances
        // that each give +1 cooldown add 2.
        for (const ModifierInstance& instance : instances) {
            if (instance.active && instance.definition != nullptr)
                changeSets.push_back({instance.definition->LocalizedNameId, &instance.definition->ActionChanges});
        }
    }
    const bool player = IsPlayerUnit(unit);
    // Read for the comparisons of walk distance and hit points below, all of which come before
    // SetActorDefinition.
    const ActorDefinition& old = unit.GetActorDefinition();

    CharacterBuildRequest request;
    request.CharacterName = old.Name.c_str();
    Persistent* campaign = CampaignOf(*world_);
    // Without a campaign the request carries neither roster records nor a difficulty name.
    if (campaign != nullptr) {
        request.Roster.Records = &campaign->Inventory.Rows;
        request.Roster.UtilityNames = &campaign->Inventory.ItemTable;
        request.DifficultyName = campaign->Summary.DifficultyName;
    }
    const UnitBuild build(unit);
    request.Unit = &build;
    request.ForPlayer = player;
    std::shared_ptr<ActorDefinition> composed = ComposeCharacterDefinition(request, changeSets);
    if (composed == nullptr)
        ThrowAssertReleaseError("TacticsController: a unit's definition cannot be composed");

    // A positive weapon or melee damage override keeps the composed DamageFactor; the difficulty
    // multiplier is used only when neither is set.
    if (composed->WeaponDamageOverrideValue <= 0 && composed->MeleeDamageOverrideValue <= 0 &&
        world_->gameSession != nullptr && campaign != nullptr && !campaign->Summary.DifficultyName.empty()) {
        const DifficultyDefinition& difficulty = world_->gameSession->GetDifficultyDefinition();
        composed->DamageFactor = player ? difficulty.PlayerDamageMultiplier : difficulty.EnemyDamageMultiplier;
    }

    // Rebuilt from nothing on every refresh, so the filter of a modifier that is no longer active
    // drops out by itself.
    unit.actionTypeFilter.clear();
    for (const StatSource& source : changeSets) {
        std::string filter = PropertyText(source.Set->Properties, "ActionTypeFilter");
        if (!filter.empty())
            unit.actionTypeFilter.push_back(std::move(filter));
    }

    // Ordered by name so that actions are added in a stable order.
    std::map<std::string, std::int32_t> wanted;
    // Counts copies, not just names: if the definition lists "melee" once and one active modifier
    // adds it again, the unit is to hold two.
    for (const mapped_const_string_ref& name : composed->Actions)
        ++wanted[name.c_str()];
    // Each damage list runs parallel to its list of sources: entry i of one belongs to entry i of
    // the other, so they are cleared and filled together.
    unit.bonusDamageDefault.clear();
    unit.bonusDamageMelee.clear();
    unit.bonusDamageDefaultSources.clear();
    unit.bonusDamageMeleeSources.clear();
    for (const StatSource& source : changeSets) {
        // The modifiers' properties must be merged here, before ImmuneToTargeting is read from the
        // composed definition further down.
        composed->Properties.AddValues(source.Set->Properties);
        for (const mapped_const_string_ref& name : source.Set->Actions)
            ++wanted[name.c_str()];
        if (const auto found = source.Set->Damage.find(DefaultDamageKey()); found != source.Set->Damage.end()) {
            unit.bonusDamageDefault.push_back(found->second);
            unit.bonusDamageDefaultSources.push_back(source.Label);
        }
        if (const auto found = source.Set->Damage.find(MeleeDamageKey()); found != source.Set->Damage.end()) {
            unit.bonusDamageMelee.push_back(found->second);
            unit.bonusDamageMeleeSources.push_back(source.Label);
        }
    }

    ActorActionSimulator& actions = GetActions();
    for (const auto& entry : wanted) {
        // Named, not bound: a lambda may not capture a structured binding in every compiler we use.
        const auto& name = entry.first;
        const std::int32_t count = entry.second;
        // Counted before anything is added. With 2 wanted and 1 present, the loop below adds one;
        // with 2 present it adds none. Surplus copies are removed in the later pass.
        const auto have = static_cast<std::int32_t>(
            std::count_if(unit.actions.begin(), unit.actions.end(),
                          [&](const ActionPtr& action) { return action->GetName() == name.c_str(); }));
        const mapped_const_string_ref interned = mapped_const_string_ref::InternString(name);
        for (std::int32_t added = have; added < count; ++added)
            actions.AddAction(unit, interned);
        // A registered unit that gains a copy during battle does not have the action's definition
        // changed in this same call. With 2 wanted and 1 present the name is skipped; on a later
        // refresh, with both present, the changes below apply.
        const bool frozen =
            count - have > 0 && world_->encounterPhase == EncounterState::Battle && unit.registerState == kRegistered;
        if (frozen)
            continue;
        // Only the one action that FindAction returns receives the changed definition, even if the
        // unit holds several copies of that name.
        ActionPtr first = unit.FindAction(name);
        if (first == nullptr)
            continue;
        // The sums start from the shared definition each time and go into a private copy. A base
        // cooldown of 2 with two changes of +1 gives 4, and still 4 after another refresh. The
        // shared definition itself is not written to, so other units are unaffected.
        std::shared_ptr<ActionDefinition> copy;
        for (const StatSource& source : changeSets) {
            const auto change = source.Set->ActionChanges.find(interned);
            if (change == source.Set->ActionChanges.end())
                continue;
            if (copy == nullptr)
                copy = std::make_shared<ActionDefinition>(ActionDefinition::Get(name));
            copy->Cooldown += change->second.Cooldown;
            copy->UsesPerMission += change->second.UsesPerMission;
            AddDamageModifier(copy->Damage, change->second.Damage);
            // Numbers add up, but a description replaces: the last source that has one wins.
            if (change->second.LocalizedDescId != "")
                copy->LocalizedDescId = change->second.LocalizedDescId;
        }
        if (copy != nullptr)
            first->SetDefinition(std::move(copy));
    }

    // Uses up the wanted counts while walking the list. With 1 wanted and 2 present, the first is
    // kept and lowers the count to 0, and the second is erased. The counts are therefore spent
    // after this loop.
    for (auto it = unit.actions.begin(); it != unit.actions.end();) {
        const auto count = wanted.find((*it)->GetName().c_str());
        if (count != wanted.end() && count->second >= 1) {
            --count->second;
            ++it;
        } else {
            // Deselected before the erase, so the unit does not keep as its current action one
            // that has left its list.
            if (unit.currentAction == *it)
                actions.DeselectAction(unit);
            it = unit.actions.erase(it);
        }
    }

    // Taken before the disabling modifiers strip points and movement, so that the same test
    // afterwards shows whether this refresh took the last of them.
    const bool hadNothing =
        unit.actionPoints <= 0 && unit.movementLeft <= 0.0f && unit.actionPhase == ActorActionSimulator::kIdle;
    // Both the composed distances and the movement still left are zeroed; clearing only the former
    // would let the unit spend what it has this turn.
    if (unit.IsMoveOrActionDisabled()) {
        composed->JumpHeight = 0;
        composed->WalkDistance = 0.0f;
        composed->RunDistance = 0.0f;
        unit.movementLeft = 0.0f;
        unit.aimValues[1] = 0.0f; // the charge time
        unit.charging = false;
    }
    if (unit.IsActionDisabled()) {
        composed->ActionsPerTurn = 0;
        unit.actionPoints = 0;
    }
    const bool hasNothing =
        unit.actionPoints <= 0 && unit.movementLeft <= 0.0f && unit.actionPhase == ActorActionSimulator::kIdle;
    // Only the change from something to nothing counts. A unit with 0 action points and 3 movement
    // that is now held still gets checked; one that was already spent does not. CheckUnitDone runs
    // here before the new definition is installed.
    if (!hadNothing && hasNothing && unit.faction == world_->GetActiveFactionName().c_str())
        CheckUnitDone(unit);

    const bool active = world_->GetActiveActor() == &unit;
    if (active && (composed->WalkDistance != old.WalkDistance || composed->RunDistance != old.RunDistance)) {
        // A unit that still has movement gains or loses the difference: walk distance going from 5
        // to 7 with 2 left gives 4. A unit that has used up its movement gets none back.
        if (unit.movementLeft > 0.0f)
            unit.movementLeft += composed->WalkDistance - old.WalkDistance;
        GetLocomotion().ComputeMoveRange(unit);
    }
    const Variant* immune = composed->Properties.Find("ImmuneToTargeting");
    unit.immuneToTargeting = immune != nullptr && immune->IsSet() && immune->ToBool();
    // A higher maximum raises the current value by the same amount: 6 of 8 becomes 8 of 10. A
    // lower maximum only caps it: 8 of 10 becomes 7 of 7. A loaded unit skips the raise and keeps
    // its hit points, subject to the cap.
    if (composed->HitPoints > old.HitPoints && unit.registerState != kLoaded)
        unit.hitPoints += composed->HitPoints - old.HitPoints;
    unit.hitPoints = std::clamp(unit.hitPoints, 0, std::max(0, composed->HitPoints));
    // The pointer is moved away here, so composed must not be used after this line.
    unit.SetActorDefinition(std::move(composed));
    if (active) {
        GetStandIns().hud.refreshActions = true;
        GetStandIns().hud.refreshLayout = true;
    }
}

// A unit without a crew record ends up with no perks. The result matters to RefreshActions, which
// passes the perk names to the composition, so perks have to be rebuilt first.
void TacticsController::RebuildPerks(Actor& unit)
{
    unit.perks.clear();
    const ExperienceState* record = world_->GetCrewMember(unit);
    if (record == nullptr)
        return;
    // The visited perks; a perk that a visited one makes obsolete is never created.
    static std::vector<mapped_const_string_ref> visited;
    visited.clear();
    ExperienceState::CollectPerks(*record, visited);
    std::vector<mapped_const_string_ref> obsolete;
    // All obsolete names are gathered before any perk is created, since a perk may be visited
    // before the one that replaces it. Replaced perks count too: if A makes B obsolete and B makes
    // C obsolete, only A is created.
    for (const mapped_const_string_ref& name : visited) {
        const PerkDefinition* perk = PerkDefinition::Find(name.c_str());
        if (perk != nullptr && perk->Obsolete != "")
            obsolete.push_back(perk->Obsolete);
    }
    for (const mapped_const_string_ref& name : visited) {
        if (std::find(obsolete.begin(), obsolete.end(), name) != obsolete.end())
            continue;
        if (std::shared_ptr<PerkData> perk = PerkData::Create(name))
            unit.perks.push_back(std::move(perk));
    }
}

// Changes the unit only; the roster learns of it when StoreCrewHats runs.
void TacticsController::SetActorHat(Actor& unit, const std::string& hat)
{
    unit.hat = mapped_const_string_ref::InternString(hat);
    unit.UpdateEquipmentVisuals();
}

void TacticsController::EquipWeapon(Actor& unit, const std::string& weapon)
{
    unit.weapon = mapped_const_string_ref::InternString(weapon);
    unit.UpdateEquipmentVisuals();
    if (world_->rigidCharacters)
        world_->rigidCharacters->UpdateAim(unit);
}

// Writes the override and leaves the weapon set by EquipWeapon untouched.
void TacticsController::SetActorWeapon(Actor& unit, const std::string& weapon)
{
    unit.weaponOverride = mapped_const_string_ref::InternString(weapon);
    unit.UpdateEquipmentVisuals();
    if (world_->rigidCharacters)
        world_->rigidCharacters->UpdateAim(unit);
}

// Copies weapon and hat from the roster to the units, matched by definition name. Records whose
// character is not in the World are skipped. The change flag is cleared even without a campaign,
// so the request does not stay pending.
void TacticsController::ApplyCrewEquipment()
{
    Persistent* campaign = CampaignOf(*world_);
    if (campaign != nullptr) {
        const CrewInventory& inventory = campaign->Inventory;
        for (const NamedValue& record : inventory.Rows.Entries) {
            const std::string& character = inventory.CrewTable.GetName(record.NameId);
            if (character.empty())
                continue;
            Actor* unit = FindActorByDefinition(character);
            if (unit == nullptr)
                continue;
            // An id the tables no longer hold (an older or damaged save) gives the empty name.
            const std::string& chosen = inventory.ItemTable.GetName(record.Values[kRosterWeapon]);
            // A weapon name that is empty or has no definition falls back to the weapon of the
            // unit's own definition.
            const bool known = !chosen.empty() && WeaponDefinition::Find(chosen) != nullptr;
            EquipWeapon(*unit, known ? chosen : std::string(unit->GetActorDefinition().Weapon.c_str()));
            SetActorHat(*unit, inventory.HatTable.GetName(record.Values[kRosterHat]));
        }
    }
    world_->crewEquipmentChanged = false;
}

// The way back from ApplyCrewEquipment, for hats only. Crew ids without a live unit and units
// without a roster record are passed over; no record is created.
void TacticsController::StoreCrewHats()
{
    Persistent* campaign = CampaignOf(*world_);
    if (campaign == nullptr)
        return;
    CrewInventory& inventory = campaign->Inventory;
    for (const std::int32_t id : world_->crewIds) {
        Actor* unit = world_->registry.FindActor(Entity::ID(static_cast<std::uint32_t>(id)));
        if (unit == nullptr)
            continue;
        NamedValue* record = inventory.Rows.Find(unit->GetActorDefinition().Name.c_str());
        if (record != nullptr)
            record->Values[kRosterHat] = inventory.HatTable.FindId(unit->hat.c_str());
    }
}

// True only when the hat is newly added. An unknown hat, one already held and a missing campaign
// all give false.
bool TacticsController::UnlockHat(const std::string& hat)
{
    Persistent* campaign = CampaignOf(*world_);
    if (hat.empty() || HatDefinition::Find(hat) == nullptr || campaign == nullptr)
        return false;
    NameIdTable& hats = campaign->Inventory.HatTable;
    if (hats.Contains(hat))
        return false;
    hats.Add(hat);
    return true;
}

// Zero means no cover. The tests on the unit's own state come first, and only a unit that passes
// them has its tile examined.
std::int32_t TacticsController::GetCoverSides(Actor& unit)
{
    const ActorDefinition& definition = unit.GetActorDefinition();
    if (!definition.CanTakeCover || unit.charging || unit.evacuating || unit.IsMeleeReady())
        return 0;
    // An action that does not use cover brings the unit out of it. For a player unit this holds
    // only while the action is available; for other units availability does not matter.
    if (unit.currentAction != nullptr && !unit.currentAction->GetDefinition().UseCover &&
        (unit.currentAction->available || !IsPlayerUnit(unit)))
        return 0;
    if (unit.locomotion.HasPath() || unit.locomotion.node == nullptr || unit.IsCoverDisabled())
        return 0;
    // The cast depends on the step name: only a SequenceConversation may be queued as
    // "conversation".
    if (const Sequence* step = FindUnfinishedStep(world_->sequenceQueue, "conversation")) {
        const auto& conversation = static_cast<const SequenceConversation&>(*step);
        if (conversation.speaker == unit.id)
            return 0;
    }
    if (unit.locomotion.fallHeight > 0.0f)
        return 0;
    // A guarding unit counts as covered without a look at its tile, but it must still have passed
    // the tests above.
    if (unit.guarding)
        return 3;
    // The call needs somewhere to put the two ids; they are not used here.
    IDType<Entity> right;
    IDType<Entity> left;
    return GetLocomotion().GetCoverSidesAt({unit.locomotion.node->tileX, unit.locomotion.node->tileY}, right, left, 0);
}

// Acts only when the wanted stance differs from the current one, so repeated calls do not restart
// the animation or sound. Outside the Tactics mode nothing is wanted, which brings a covered unit
// out.
void TacticsController::UpdateCover(Actor& unit)
{
    const bool wanted = SessionMode(*world_) == GameState::Tactics && GetCoverSides(unit) != 0;
    if (wanted == unit.inCover)
        return;
    const ActorDefinition& definition = unit.GetActorDefinition();
    unit.inCover = wanted;
    unit.PlayAnimation(wanted ? "enterCover" : "leaveCover");
    unit.animationStarted = true;
    world_->PlaySoundAtEntity(unit, wanted ? definition.EnterCoverSound : definition.LeaveCoverSound, 1.0f, 1.0f);
    const fpRect box = wanted ? definition.InCoverCollisionBox : definition.CollisionBox;
    unit.boundsOffset = fpVector2(box.x, box.y);
    unit.boundsSize = fpVector2(box.width, box.height);
    // Only the main box changes; a body made afresh would take the definition's box again.
    if (unit.body != nullptr && unit.fixture != nullptr)
        ResizeMainFixture(unit, *unit.fixture);
}

void TacticsController::RefreshAdjacency()
{
    struct TileHash
    {
        std::size_t operator()(const iVector2& tile) const
        {
            std::size_t seed = 0;
            for (const std::int32_t value : {tile.x, tile.y})
                seed ^= static_cast<std::size_t>(value) + 0x9e3779b9 + seed * 64 + seed / 4;
            return seed;
        }
    };
    // Rebuilt on every call; kept to reuse its buckets.
    static std::unordered_map<iVector2, Entity::ID, TileHash> standing;
    // Two passes are needed: every standing unit must be in the map before any unit looks up its
    // neighbours. The map holds one id per tile, so of two units on the same tile the later one is
    // found.
    standing.clear();
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (!unit->locomotion.HasPath() && !unit->GetActorDefinition().IsFlying)
            standing[unit->GetTilePosition()] = unit->id;
    }
    const bool battle = SessionMode(*world_) == GameState::Tactics;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        // Read before the targets are cleared, to be compared once they are rebuilt.
        const bool wasEngaged = unit->IsMeleeReady();
        unit->meleeTargets.clear();
        if (battle && unit->locomotion.node != nullptr && !unit->locomotion.HasPath() &&
            !unit->GetActorDefinition().IsFlying && unit->HasAction("melee")) {
            bool left = false;
            bool right = false;
            const iVector2 at = unit->GetTilePosition();
            // For a unit at tile (4, 2), an enemy at (3, 1) matches offset (-1, -1) and marks the
            // left side. Tiles straight above and below are not among the offsets.
            for (const iVector2& offset : kSideOffsets) {
                const auto found = standing.find({at.x + offset.x, at.y + offset.y});
                if (found == standing.end())
                    continue;
                const Actor* other = world_->registry.FindActor(found->second);
                if (other == nullptr || other->faction == unit->faction || other->cameraMarked)
                    continue;
                unit->meleeTargets.push_back(static_cast<std::int32_t>(other->id.value));
                (offset.x < 0 ? left : right) = true;
            }
            // The unit turns only when its enemies are all on one side; with enemies on both it
            // keeps its direction. A unit whose current action is melee is not turned either.
            if (unit->GetCurrentActionName() != "melee" && left != right) {
                const bool facesRight = unit->direction.x >= 0.0f;
                if (facesRight != right)
                    unit->direction.x = -unit->direction.x;
            }
        }
        // Only a change in engagement asks for a refresh. An aim in progress that is not yet
        // charging is cancelled at the same time if it can be.
        if (unit->IsMeleeReady() != wasEngaged) {
            unit->refresh = true;
            if (unit->aimFlag && !unit->charging && GetActions().ShouldShowCancel(*unit)) {
                unit->aimFlag = false;
                unit->stanceFlag = false;
                GetActions().OnHudActionCancelled(unit->id);
            }
        }
    }
    GetStandIns().abilities->UpdateLeaders();
}

// Keeps at most one effect per unit through chargeEffectId: spawned when charging begins, moved to
// the muzzle on later calls, destroyed when a condition fails. The id is looked up each time
// because the effect may have left the registry meanwhile.
void TacticsController::UpdateChargeEffect(Actor& unit)
{
    const WeaponDefinition* weapon = unit.GetWeaponDefinition();
    const bool aiMelee = unit.aiTurnState == kOrderChosen && unit.aiOrder.kind == AIOrderKind::Melee;
    Entity* existing = unit.chargeEffectId.IsValid() ? world_->registry.Find(unit.chargeEffectId) : nullptr;
    if (unit.charging && unit.meleeTargets.empty() && !aiMelee && weapon != nullptr && weapon->ChargeEffect != "") {
        const fpVector2 point = GetSimulator().GetCombat().GetMuzzlePosition(unit);
        if (existing != nullptr) {
            existing->SetPosition(point);
            return;
        }
        if (Effect* effect =
                GetSimulator().GetEntitySimulator().SpawnEffect(point, 0.0f, weapon->ChargeEffect.c_str(), 0.0f, false))
            unit.chargeEffectId = effect->id;
        // If nothing was spawned the id stays as it was, and the next call tries again.
        return;
    }
    if (existing != nullptr)
        GetSimulator().GetEntitySimulator().DestroyEntityImmediate(*existing);
    // Cleared even when the effect was already gone, so no stale id remains.
    unit.chargeEffectId = IDType<Entity>();
}

// True means only that the unit was granted an extra activation for a post charge. False covers
// both a unit that can still act and one that was just finished, so callers must read turnDone to
// tell these apart.
bool TacticsController::CheckUnitDone(Actor& unit)
{
    if (unit.actionPoints > 0 || unit.movementLeft > 0.0f || unit.actionPhase != ActorActionSimulator::kIdle)
        return false;
    if (!IsPlayerUnit(unit)) {
        // The postCharge mark in this condition keeps the grant from repeating while it is set.
        // Mark and action point are written after ResetUnit so that the reset cannot overwrite
        // them.
        if (unit.aiTurnState == kOrderChosen && !unit.aiOrder.active && unit.currentAction == nullptr &&
            unit.GetActorDefinition().CanPostCharge && !unit.charging && !unit.postCharge) {
            GetStandIns().turn->ResetUnit(unit);
            unit.postCharge = true;
            unit.actionPoints = 1;
            return true;
        }
        GetAiTurn().TryEscape(unit);
        // Tested again because the escape attempt may have given the unit something to do, in
        // which case it must not be finished.
        if (unit.actionPoints > 0 || unit.movementLeft > 0.0f || unit.actionPhase != ActorActionSimulator::kIdle)
            return false;
    }
    FinishUnit(unit);
    return false;
}

// Does nothing for a unit already done, so the modifiers are not told twice. An action being
// performed is not deselected.
void TacticsController::FinishUnit(Actor& unit)
{
    if (unit.turnDone)
        return;
    unit.actionPoints = 0;
    unit.movementLeft = 0.0f;
    unit.shotCount = 0;
    if (unit.actionPhase != ActorActionSimulator::kPerforming)
        GetActions().DeselectAction(unit);
    GetModifiers().OnActorDone(unit);
    // Computed from the state left after OnActorDone rather than simply set: a unit still
    // performing its action is not idle, stays not done, and needs a later call.
    unit.turnDone =
        unit.actionPoints <= 0 && unit.movementLeft <= 0.0f && unit.actionPhase == ActorActionSimulator::kIdle;
}

// The order matters for a new unit: its own actions, then perks, then the refresh that reads the
// perks, and last the hit points, which need the composed definition. A unit registered in another
// state gets only the refresh.
void TacticsController::OnEntityRegistered(Entity& entity)
{
    if (!IsUnit(entity))
        return;
    auto& unit = static_cast<Actor&>(entity);
    if (IsPlayerUnit(unit))
        unit.alerted = true;
    const bool first = unit.registerState == kRegistering;
    if (first) {
        for (const mapped_const_string_ref& name : unit.GetActorDefinition().Actions)
            GetActions().AddAction(unit, name);
        RebuildPerks(unit);
    }
    RefreshActions(unit);
    if (first)
        unit.ResetHitPoints();
}

// The charge effect is a separate entity, so it has to be destroyed along with its unit or it
// would be left behind.
void TacticsController::OnEntityRemoved(Entity& entity)
{
    if (!IsUnit(entity))
        return;
    auto& unit = static_cast<Actor&>(entity);
    if (unit.chargeEffectId.IsValid()) {
        if (Entity* effect = world_->registry.Find(unit.chargeEffectId))
            GetSimulator().GetEntitySimulator().DestroyEntityImmediate(*effect);
        unit.chargeEffectId = IDType<Entity>();
    }
    world_->spawnCounts.RemoveActor(unit);
}

} // namespace qrn
