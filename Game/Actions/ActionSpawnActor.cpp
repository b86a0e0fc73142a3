/*
 * Runs a small state machine, one state per update: wait, spawn, then watch the new unit until it
 * has no path left. Each step reports whether the action stays open; the first that does not marks
 * it done and resets the state, so the same object can be used again. The spawned unit is
 * remembered by id and looked up afresh on each update, since it may be gone by then.
 */
#include "Game/Actions/ActionSpawnActor.h"

#include <charconv>
#include <cmath>

#include <boost/algorithm/string/trim.hpp>

#include "Framework/Code/Common/Core/StringRef.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Actions/SpawnActionPort.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/SpawnCounts.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The whole text as one number.
std::optional<float> ReadNumber(const std::string& text)
{
    // Blanks around the number are allowed, as in "3, -2.5", but from_chars must stop exactly at
    // the end, so "3x" is refused. It also accepts "inf" and "nan", which the finite check turns
    // away.
    const std::string trimmed = boost::algorithm::trim_copy(text);
    float value = 0.0f;
    const char* end = trimmed.data() + trimmed.size();
    const auto [stop, error] = std::from_chars(trimmed.data(), end, value);
    if (trimmed.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Text(const ActionDefinition& definition, const char* key)
{
    return definition.Properties.GetString(key, std::string());
}

} // namespace

// The base class is built before waitTime, so GetDefinition already sees the definition that was
// moved into it.
ActionSpawnActor::ActionSpawnActor(std::shared_ptr<const ActionDefinition> definition)
    : Action(std::move(definition)), waitTime(GetDefinition().Properties.GetFloat("SpawnWait", 0.0f))
{}

ActionSpawnActor::~ActionSpawnActor() = default;

std::optional<fpVector2> ActionSpawnActor::ReadAirMovement(const ActionDefinition& definition)
{
    const std::string text = Text(definition, "SpawnWithAirMovement");
    if (boost::algorithm::trim_copy(text).empty())
        return std::nullopt;
    // "3, -2.5" splits into two parts and gives x 3 and y -2.5; "3" or "1,2,3" leaves both values
    // unset and ends in the warning below.
    const std::vector<std::string> parts = SplitString(text, ",");
    std::optional<float> x;
    std::optional<float> y;
    if (parts.size() == 2) {
        x = ReadNumber(parts[0]);
        y = ReadNumber(parts[1]);
    }
    if (!x || !y) {
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                std::string("Action \"") + definition.Name.c_str() + "\": SpawnWithAirMovement \"" + text +
                    "\" is not two numbers separated by \",\"; the unit spawns without flying in");
        return std::nullopt;
    }
    return fpVector2{*x, *y};
}

bool ActionSpawnActor::CanPerform(const ActionContext& context)
{
    if (!Action::CanPerform(context))
        return false;
    const std::string name = Text(GetDefinition(), "Spawn");
    // An unknown kind has no spawn limit to read and could never be spawned.
    if (name.empty() || ActorDefinition::Find(name.c_str()) == nullptr || context.world == nullptr)
        return false;
    // The remaining count is kept per kind and per spawning unit. It is checked only here; Spawn
    // adds to the count but does not test the limit again.
    const auto interned = mapped_const_string_ref::Intern(name.c_str());
    return context.world->spawnCounts.GetRemaining(interned, context.unit->id) > 0;
}

void ActionSpawnActor::UpdatePerform(float dt, ActionStep& step)
{
    // Stays false only when the current state has nothing more to wait for, which ends the action
    // below.
    bool open = false;
    switch (state) {
    case kWaiting:
        waitTime -= dt;
        open = true;
        // Spawning happens one update after the wait runs out, even with no wait at all. With
        // SpawnWait 0.5 and updates of 0.2 seconds, the third update brings the time to -0.1 and
        // the fourth spawns.
        if (waitTime <= 0.0f) {
            spawnedId = Entity::ID();
            waitTime = GetDefinition().Properties.GetFloat("SpawnWait", 0.0f);
            state = kSpawning;
        }
        break;
    case kSpawning:
        open = Spawn(step);
        break;
    default:
        open = WatchArrival(step);
        break;
    }
    if (!open) {
        step.done = true;
        Reset();
    }
}

// Returns false both when nothing could be spawned and when the new unit is already in place with
// nothing to clean up; either way the action ends in this update.
bool ActionSpawnActor::Spawn(ActionStep& step)
{
    const ActionDefinition& definition = GetDefinition();
    const std::string name = Text(definition, "Spawn");
    SpawnActionPort* port = step.spawn;
    if (name.empty() || port == nullptr)
        return false;
    Actor& unit = *step.unit;
    fpVector2 point = unit.GetPosition();
    const std::string bone = Text(definition, "SpawnFromBone");
    // A bone that is not found leaves the spawn point at the unit's own position.
    if (!bone.empty()) {
        if (const std::optional<fpVector2> at = port->FindBonePosition(unit, bone))
            point = *at;
    }
    const bool mayAct = definition.Properties.GetBool("SpawnCanAttack", true);
    const std::optional<fpVector2> flight = ReadAirMovement(definition);
    const float walk = definition.Properties.GetFloat("SpawnWithGroundMovement", 0.0f);
    Actor* spawned = nullptr;
    // Flying takes precedence over walking. A vector of "0,0" is valid text but no flight, so it
    // falls through to the walking distance and then to plain placement.
    if (flight && (flight->x != 0.0f || flight->y != 0.0f))
        spawned = port->SpawnUnitFlyingIn(mayAct, *flight, name, point);
    else if (walk > 0.0f)
        spawned = port->SpawnUnitWalkingIn(name, point, walk, mayAct);
    else
        spawned = port->SpawnUnitAt(point, name, mayAct);
    if (spawned == nullptr)
        return false;
    // Counted only after a successful spawn, so a failed attempt does not use up the unit's limit.
    step.world->spawnCounts.AddActor(unit.id, *spawned);
    spawnedId = spawned->id;
    bool open = false;
    const std::string modifier = Text(definition, "SpawnModifier");
    if (!modifier.empty()) {
        port->ApplyModifier(*spawned, modifier);
        // Keeps the action open for at least one more update even if the unit has no path, because
        // only WatchArrival takes the modifier off again.
        open = true;
    }
    const std::string effect = Text(definition, "SpawnEffect");
    if (!effect.empty())
        port->SpawnEffect(point, effect);
    open = open || spawned->locomotion.HasPath();
    state = kArriving;
    return open;
}

bool ActionSpawnActor::WatchArrival(ActionStep& step)
{
    // A unit that has left the registry yields null, which ends the wait instead of holding the
    // action open forever.
    Actor* spawned = step.world->registry.FindActor(spawnedId);
    if (spawned != nullptr && spawned->locomotion.HasPath())
        return true;
    const std::string modifier = Text(GetDefinition(), "SpawnModifier");
    // The modifier lasts only for the arrival: it is removed in the update that finds the path
    // finished.
    if (spawned != nullptr && !modifier.empty() && step.spawn != nullptr)
        step.spawn->RemoveModifier(*spawned, modifier);
    return false;
}

void ActionSpawnActor::Reset()
{
    state = kWaiting;
    spawnedId = Entity::ID();
    waitTime = GetDefinition().Properties.GetFloat("SpawnWait", 0.0f);
}

} // namespace qrn
