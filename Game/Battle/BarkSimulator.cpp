/*
 * Turns battle events into event names and passes them to RequestBark, which decides whether the
 * unit will speak. The accepted event, its countdown and the id of the shown text are kept on the
 * unit, so each unit has at most one pending bark. Without a delay the line is spoken at once;
 * otherwise Update must be called with the elapsed time to count it down and hand it to PlayBark.
 */
#include "Game/Battle/BarkSimulator.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/BarkDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The world-text definition that shows every bark.
constexpr const char* kBarkWorldText = "speak_bark";

// The bark names of the AI order kinds, by kind number.
constexpr std::array<const char*, 7> kOrderBarkNames = {"Idle", "Move", "Approach", "Flee", "Fire", "Melee", "Ability"};

const BarkDefinition& FindBark(const std::string& event)
{
    const BarkDefinition* definition = TableOf<BarkDefinition>().Find(event);
    return definition != nullptr ? *definition : BarkDefinition::Default();
}

// An entry with an empty list counts as no lines, so a non-null result has at least one line to
// pick. The pointer leads into the unit's definition and is not owned by the caller.
const std::vector<mapped_const_string_ref>* FindLines(const Actor& unit, const std::string& event)
{
    const BarkMap& barks = unit.GetActorDefinition().Barks;
    const auto found = barks.find(mapped_const_string_ref::InternString(event));
    return found != barks.end() && !found->second.empty() ? &found->second : nullptr;
}

float DistanceBetween(const fpVector2& a, const fpVector2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

BarkSimulator::BarkSimulator(World& world, Simulator& simulator, TacticsController& tactics, BattleStandIns& standIns)
    : world_(&world), simulator_(&simulator), tactics_(&tactics), standIns_(&standIns)
{}

// The checks run before the random draw, so a request that cannot be spoken uses up no random
// number. A request that fails at any point leaves the pending bark as it was.
void BarkSimulator::RequestBark(Actor& unit, const std::string& event)
{
    if (world_->IsEntityTileFree(unit) || FindLines(unit, event) == nullptr)
        return;
    const BarkDefinition& definition = FindBark(event);
    // A pending bark gives way only to a strictly higher priority: against a pending 2, a new 2 is
    // dropped and a new 3 goes on to the odds. A pending event missing from the table counts as
    // priority 0.
    if (unit.barkTimer > 0.0f && !unit.barkEvent.empty()) {
        const BarkDefinition* pending = TableOf<BarkDefinition>().Find(unit.barkEvent);
        if ((pending != nullptr ? pending->Priority : 0) >= definition.Priority)
            return;
    }
    // While the unit's last text still exists as an entity, new requests are dropped; once it is
    // gone, the stale id is cleared.
    if (unit.barkTextId.value != 0) {
        if (world_->registry.Find(unit.barkTextId) != nullptr)
            return;
        unit.barkTextId = IDType<Entity>();
    }
    // With a probability of 0.25, a draw of 0.2 passes and one of 0.3 drops the bark.
    if (GetGlobalRandom()->NextFloat() > definition.Probability)
        return;
    unit.barkEvent = event;
    unit.barkTimer = definition.Delay;
    // The timer is not positive in this case, so Update passes the unit over and the line is not
    // spoken twice.
    if (definition.Delay <= 0.0f)
        PlayBark(unit);
}

void BarkSimulator::PlayBark(Actor& unit)
{
    const std::vector<mapped_const_string_ref>* lines = FindLines(unit, unit.barkEvent);
    if (lines == nullptr)
        return;
    std::size_t index = 0;
    if (lines->size() >= 2) {
        // Scales a 32-bit draw to an index below the list size without a modulo. For 3 lines, a
        // draw of 2147483648 gives 6442450944, and the shift by 32 leaves index 1. The draw must
        // be widened to 64 bits first or the product would overflow.
        const std::uint64_t drawn = GetGlobalRandom()->NextUInt();
        index = static_cast<std::size_t>((drawn * lines->size()) >> 32);
    }
    const Entity::ID text =
        standIns_->worldTexts->ShowActorWorldText(unit, kBarkWorldText, Localize((*lines)[index].str()));
    if (text.value != 0)
        unit.barkTextId = text;
}

void BarkSimulator::Update(float dt)
{
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->barkTimer <= 0.0f)
            continue;
        unit->barkTimer -= dt;
        // Speaks only on the step that crosses zero: a 0.5 second delay with steps of 0.3 goes to
        // 0.2, then to -0.1 and speaks, and later updates skip the unit.
        if (unit->barkTimer <= 0.0f)
            PlayBark(*unit);
    }
}

// Chooses by the hit points the unit has left, so the damage must already be subtracted when this
// is called.
void BarkSimulator::BarkDamaged(std::int32_t damage, Actor& unit)
{
    if (unit.hitPoints > 0) {
        // The threshold is cut to a whole number: with 12 full hit points it is 4, so 4 damage is
        // light and 5 is heavy.
        const auto heavy =
            static_cast<std::int32_t>(static_cast<float>(unit.GetActorDefinition().HitPoints) * kHeavyDamageShare);
        RequestBark(unit, damage == 0 ? "damaged_none" : damage > heavy ? "damaged_heavy" : "damaged_light");
        return;
    }
    RequestBark(unit, "death");
    // The dead unit's name is part of the event, so only crew whose definitions have lines for
    // that particular death respond.
    const std::string mourning = "death_" + unit.GetActorDefinition().Name.str();
    for (std::int32_t id : world_->crewIds) {
        Actor* crew = world_->registry.GetActor(Entity::ID(static_cast<std::uint32_t>(id)));
        if (crew != nullptr && DistanceBetween(crew->GetPosition(), unit.GetPosition()) <= kDeathBarkRangeUnits)
            RequestBark(*crew, mourning);
    }
}

void BarkSimulator::BarkLoseHat(Actor& unit)
{
    RequestBark(unit, "lose_hat");
}

void BarkSimulator::BarkDodged(Actor& unit)
{
    RequestBark(unit, "dodged");
}

void BarkSimulator::BarkCharging(Actor& unit)
{
    RequestBark(unit, "charging");
}

void BarkSimulator::BarkRecruited(Actor& unit, bool accepted)
{
    RequestBark(unit, accepted ? "recruited_yes" : "recruited_no");
}

void BarkSimulator::BarkMissionStart()
{
    if (world_->encounter == nullptr || world_->encounter->DisableStartBark)
        return;
    for (std::int32_t id : world_->crewIds) {
        if (Actor* crew = world_->registry.GetActor(Entity::ID(static_cast<std::uint32_t>(id))))
            RequestBark(*crew, "mission_start");
    }
}

// Asks all units in the registry, not just the crew; those without "evac" lines drop out in
// RequestBark.
void BarkSimulator::BarkEvac()
{
    for (const auto& [id, unit] : world_->registry.Actors())
        RequestBark(*unit, "evac");
}

void BarkSimulator::BarkActionSelected(Actor& unit)
{
    RequestBark(unit, "selected_" + unit.GetCurrentActionName().str());
}

void BarkSimulator::BarkActionPerformed(Actor& unit)
{
    const MovePath& path = unit.locomotion.path;
    if (!path.points.empty() && path.points.front().node != nullptr) {
        // The front point of the path is its goal, not its next step. The two cover ids are only
        // required outputs here; the returned value alone decides.
        const GraphNode& goal = *path.points.front().node;
        IDType<Entity> right;
        IDType<Entity> left;
        if (tactics_->GetLocomotion().GetCoverSidesAt({goal.tileX, goal.tileY}, right, left, 0) != 0) {
            RequestBark(unit, "move_to_cover");
            return;
        }
    }
    RequestBark(unit, "performed_" + unit.GetCurrentActionName().str());
}

void BarkSimulator::BarkOrder(Actor& unit)
{
    // Kind 3 gives "order_Flee". A number past the end of the table gives just "order_" instead of
    // reading outside the array.
    const auto kind = static_cast<std::size_t>(ToNumber(unit.aiOrder.kind));
    RequestBark(unit, std::string("order_") + (kind < kOrderBarkNames.size() ? kOrderBarkNames[kind] : ""));
}

void BarkSimulator::BarkModifier(Actor& unit, const std::string& modifier)
{
    RequestBark(unit, "modifier_" + modifier);
}

} // namespace qrn
