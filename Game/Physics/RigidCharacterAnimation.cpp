// The animation side of the character simulator: turning the states of an object's animation machine
// into animation requests, start animations, attachment characters and footstep markers.
#include <array>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The state whose record holds the animation: the innermost current state of nested machines.
const BehaviorMachineState* InnermostState(const BehaviorMachine& machine)
{
    // Stays null when the machine has no current state. The helpers below and the property getters
    // accept that null, so callers need no check of their own.
    const BehaviorMachineState* state = machine.GetCurrentState();
    // The cast gives null for a plain state and for a null pointer, and either ends the descent.
    while (const auto* nested = dynamic_cast<const BehaviorMachine*>(state)) {
        // A nested machine that has no current state is itself returned as the innermost state, so
        // its own record and name are used.
        if (nested->GetCurrentState() == nullptr)
            break;
        state = nested->GetCurrentState();
    }
    return state;
}

// The state's properties; null for a state that has none.
const PropertyMap* StateProperties(const BehaviorMachineState* state)
{
    if (state == nullptr)
        return nullptr;
    const PropertyMap& properties = GetAnimationStateRecord(*state).Properties;
    // An empty map counts as no properties at all. ApplyAnimationState depends on this: with null
    // it plays the name as it is, without the check against the character's animations or the
    // fallback.
    return properties.empty() ? nullptr : &properties;
}

// The animation record's name, else the state's.
std::string StateAnimationName(const BehaviorMachineState* state)
{
    if (state == nullptr)
        return {};
    const std::string& animation = GetAnimationStateRecord(*state).State;
    return animation.empty() ? state->GetName() : animation;
}

// Tells a property that is present from one that merely has its default value, which the getters
// below can't do. A null map has no properties.
bool Has(const PropertyMap* properties, const char* name)
{
    return properties != nullptr && properties->Find(name) != nullptr;
}

// Reads one property; a null map and a missing name both give the fallback value. The bool and
// string getters below follow the same rule.
float FloatOf(const PropertyMap* properties, const char* name, float otherwise)
{
    const Variant* value = properties != nullptr ? properties->Find(name) : nullptr;
    return value != nullptr ? value->ToFloat() : otherwise;
}

int IntOf(const PropertyMap* properties, const char* name, int otherwise)
{
    return properties != nullptr ? properties->GetInt(name, otherwise) : otherwise;
}

bool BoolOf(const PropertyMap* properties, const char* name, bool otherwise)
{
    const Variant* value = properties != nullptr ? properties->Find(name) : nullptr;
    return value != nullptr ? value->ToBool() : otherwise;
}

std::string StringOf(const PropertyMap* properties, const char* name, const std::string& otherwise)
{
    const Variant* value = properties != nullptr ? properties->Find(name) : nullptr;
    return value != nullptr ? value->ToString() : otherwise;
}

// The layers of an aimed compound, in layer order.
constexpr std::array<const char*, 3> kAimedLayers{"Up", "Front", "Down"};

} // namespace

// Empty when the object has no animation machine or no character in the simulator. Otherwise the
// name comes from the innermost state, so it may also be a command such as ":Stop".
std::string RigidCharacterSimulator::GetCurrentAnimation(const GameObject& object) const
{
    if (object.animationMachine == nullptr || FindCharacter(object.id) == nullptr)
        return {};
    return StateAnimationName(InnermostState(*object.animationMachine));
}

// Sets a condition on the object's machine and reports whether it took hold. The state doesn't
// change here: the condition is only stored until the machine is next updated.
bool RigidCharacterSimulator::SetCharacterInput(GameObject& object, const std::string& input)
{
    if (object.animationMachine == nullptr || FindCharacter(object.id) == nullptr)
        return false;
    // The machine ignores an input it does not know, so a known one is set afterwards.
    object.animationMachine->SetCondition(input);
    return object.animationMachine->TestCondition(input, false);
}

// Advances the machine one step and carries the result over to the character. A new animation is
// started only when the state changed, while aim and movement rate are refreshed on each call. The
// object must have a machine, as the pointer is used unchecked.
void RigidCharacterSimulator::UpdateAnimationMachine(CharacterEntry& entry, GameObject& object)
{
    BehaviorMachine& machine = *object.animationMachine;
    // Must be taken before Update, which moves the machine on. It is compared below to tell a new
    // animation from a new state that shares the old one's animation.
    const std::string previous = StateAnimationName(InnermostState(machine));
    const bool changed = machine.Update();
    const BehaviorMachineState* state = InnermostState(machine);
    const std::string name = StateAnimationName(state);
    const PropertyMap* properties = StateProperties(state);
    if (changed) {
        // Clearing comes before "start" is set, so a state with ClearInputs drops the old inputs
        // but still leaves "start" standing for the next update.
        if (BoolOf(properties, "ClearInputs", false))
            machine.ClearConditions();
        machine.SetCondition("start");
        if (name.empty()) {
            // Nothing to apply.
        } else if (name == previous) {
            // Two states may share one animation. Moving between them lets it run on, and only a
            // state with Restart applies it again from its PlaybackTime. Without Restart, the new
            // state's other properties, such as PlaySound or HideWeapon, are not applied either.
            if (BoolOf(properties, "Restart", false))
                ApplyAnimationState(entry, object);
        } else if (name.front() == ':') {
            // A leading colon marks a command, not an animation. ":Stop" is the one acted on;
            // other names with a colon start nothing and leave the running tracks as they are.
            if (name == ":Stop" && entry.character != nullptr) {
                // With properties, the tracks of the given channel fade out over FadeOut; without
                // them, channel 0 stops at once.
                const AnimationPlayer::StopRequest stop =
                    properties != nullptr
                        ? AnimationPlayer::StopRequest{static_cast<std::uint32_t>(IntOf(properties, "Channel", 0)),
                                                       FloatOf(properties, "FadeOut", 0.0f), StopTrackFlags::OverTime}
                        : AnimationPlayer::StopRequest{0, 0.0f, StopTrackFlags::AtOnce};
                entry.character->player.StopTracks(stop);
            }
        } else {
            ApplyAnimationState(entry, object);
        }
    }
    if (entry.character != nullptr) {
        if (object.IsActor()) {
            auto& unit = static_cast<Actor&>(object);
            // Done on each update and not just on a change of state, since the aim angle can move
            // while the state stays the same.
            if (name == "Aim" || unit.aimFlag)
                ApplyAimAngle(unit, entry, static_cast<std::uint32_t>(IntOf(properties, "AimedCompound", 0)),
                              unit.aimAngle);
        }
        // Ties playback speed to the object's actual speed, so that the steps match the ground
        // covered. MovementSpeed is the speed the animation was made for at scale 1. With an
        // object speed of 200, a MovementSpeed of 100 and a scale of 2 the rate is 200 / (100 * 2)
        // = 1.
        if (Has(properties, "MovementSpeed")) {
            AnimationPlayer::Request request;
            request.layer = static_cast<std::uint32_t>(IntOf(properties, "Channel", 0));
            request.flags = ModifyTrackFlags::Rate;
            request.rate =
                object.movementSpeed / (FloatOf(properties, "MovementSpeed", 1.0f) * entry.character->scale.y);
            entry.character->player.ModifyTracks(request);
        }
    }
    object.animationStarted = false;
}

// Builds one play request from the current state and plays it on the character. The name or
// compound is settled first, then the timing properties are filled in, then the weapon and
// foot-planting flags are updated for units. An early return leaves those flags as the previous
// state set them.
void RigidCharacterSimulator::ApplyAnimationState(CharacterEntry& entry, GameObject& object)
{
    if (entry.character == nullptr)
        return;
    RigidCharacter& character = *entry.character;
    const BehaviorMachineState* state = object.animationMachine ? InnermostState(*object.animationMachine) : nullptr;
    const PropertyMap* properties = StateProperties(state);
    std::string name = StateAnimationName(state);
    Actor* unit = object.IsActor() ? static_cast<Actor*>(&object) : nullptr;
    AnimationPlayer::Request request;
    // An aimed compound plays three nested animations at once. The outer request then carries the
    // compound's index and no name, and the fallback lookup is not used.
    if (unit != nullptr && Has(properties, "AimedCompound")) {
        const auto compound = static_cast<std::uint32_t>(IntOf(properties, "AimedCompound", 0));
        PlayAimedCompound(entry, ParsePlayMode(StringOf(properties, "PlaybackMode", "OnceStop")), compound, request,
                          name);
        // Sets the blend from the present aim angle straight away, so the compound doesn't first
        // show with a stale blend. The check covers an index the character has no nested player
        // for.
        if (compound < character.player.nested.size())
            SetAimBlend(character.player.nested[compound], unit->aimAngle);
    } else if (properties != nullptr) {
        const RigidCharacterDefinition& definition = character.GetDefinition();
        const auto known = [&definition](const std::string& animation) {
            return RigidCharacterDefinition::Find(definition.animationIndex, animation) !=
                   RigidCharacterDefinition::kNotFound;
        };
        // The fallback is tried only if the character lacks the state's own animation. With no
        // FallbackAnimation property the name stays as it was and fails the next check too.
        if (!known(name))
            name = StringOf(properties, "FallbackAnimation", name);
        // Neither animation exists, so "done" is passed to the object in place of a track that
        // could never finish. The sound, the weapon and the foot-planting flag are left alone.
        if (!known(name)) {
            object.PlayAnimation("done");
            return;
        }
        request.name = name;
    } else {
        request.name = name;
    }
    // Shared by named animations and aimed compounds. Each missing property has a default, so a
    // state with only a Channel plays once at normal speed and full weight with no fade. A state
    // without properties keeps the request's own defaults.
    if (properties != nullptr) {
        request.layer = static_cast<std::uint32_t>(IntOf(properties, "Channel", 0));
        request.mode = ParsePlayMode(StringOf(properties, "PlaybackMode", "OnceStop"));
        request.start = FloatOf(properties, "PlaybackTime", 0.0f);
        request.rate = FloatOf(properties, "TimeScale", 1.0f);
        request.fadeIn = FloatOf(properties, "FadeIn", 0.0f);
        request.easing = ParseEasingType(StringOf(properties, "FadeInMethod", "Linear"));
        request.weight = FloatOf(properties, "Alpha", 1.0f);
        if (Has(properties, "PlaySound")) {
            world_->PlaySoundAtEntity(
                object, mapped_const_string_ref::Intern(StringOf(properties, "PlaySound", "").c_str()), 1.0f, 1.0f);
        }
    }
    character.player.Play(request);
    // Only a state with properties touches these flags; one without leaves them as they were.
    if (unit != nullptr && properties != nullptr && entry.unit) {
        UnitCharacterState& motion = *entry.unit;
        const bool hide = BoolOf(properties, "HideWeapon", false);
        const bool hidden = (motion.flags & UnitCharacterState::kWeaponHidden) != 0;
        // The attachment is touched only when the wish differs from the stored flag. A state that
        // doesn't mention HideWeapon counts as false, so leaving a hiding state for it shows the
        // weapon again.
        if (!character.attachments.empty() && hide != hidden) {
            if (RigidCharacter::Attachment* weapon = character.FindAttachment("Weapon"))
                weapon->hidden = hide;
        }
        motion.flags =
            hide ? motion.flags | UnitCharacterState::kWeaponHidden : motion.flags & ~UnitCharacterState::kWeaponHidden;
        // Planting is on unless the state opts out. UpdateFootPlanting reads the flag and fades
        // the effect, so the change is not a jump.
        const bool planting = !BoolOf(properties, "DisableFootPlanting", false);
        motion.flags = planting ? motion.flags | UnitCharacterState::kFootPlantingEnabled
                                : motion.flags & ~UnitCharacterState::kFootPlantingEnabled;
    }
}

// Starts the three layers of an aimed compound in its nested player. Each layer's animation is the
// state's name plus a suffix: "Aim" gives "AimUp" on layer 0, "AimFront" on 1 and "AimDown" on 2.
// The caller goes on to fill in the same request and plays it on the outer player.
void RigidCharacterSimulator::PlayAimedCompound(CharacterEntry& entry, PlayMode mode, std::uint32_t compound,
                                                AnimationPlayer::Request& request, const std::string& name)
{
    // Set before the range check, so the caller's request names the compound even if no nested
    // player exists for it.
    request.index = compound;
    std::vector<AnimationPlayer>& nested = entry.character->player.nested;
    if (compound >= nested.size())
        return;
    for (std::size_t layer = 0; layer < kAimedLayers.size(); ++layer) {
        AnimationPlayer::Request part;
        part.layer = static_cast<std::uint32_t>(layer);
        part.mode = mode;
        part.name = name + kAimedLayers[layer];
        nested[compound].Play(part);
    }
}

// Plays an animation directly, without asking the state machine. The entry must have a character,
// since the pointer is not checked here.
void RigidCharacterSimulator::PlayStartAnimation(CharacterEntry& entry, const std::string& name, bool playOnce)
{
    AnimationPlayer::Request request;
    request.name = name;
    request.mode = playOnce ? PlayMode::OnceStop : PlayMode::Loop;
    entry.character->player.Play(request);
}

// Throws away the character's attachments and builds them anew from the object's list, so removed
// ones vanish and changed ones are replaced. Entries that name no character, or whose character
// can't be spawned, are skipped and the rest still attach. The entry must have a character.
void RigidCharacterSimulator::RebuildAttachments(GameObject& object, CharacterEntry& entry)
{
    object.attachmentsChanged = false;
    RigidCharacter& character = *entry.character;
    character.attachments.clear();
    for (const VisualAttachment& request : object.attachments) {
        if (request.visual.RigidCharacter.empty())
            continue;
        std::shared_ptr<RigidCharacter> child = effects_->Spawn(CharacterFileName(request.visual.RigidCharacter.str()));
        if (child == nullptr)
            continue;
        // Started before the child is handed over, because the move below leaves this pointer
        // empty.
        AnimationPlayer::Request idle;
        idle.name = "Idle";
        idle.mode = PlayMode::Loop;
        child->player.Play(idle);
        character.Attach(request.name.c_str(), request.bone.c_str(), static_cast<std::uint32_t>(request.kind),
                         std::move(child), request.drawBehindPart.c_str(), request.visual.Depth);
    }
}

// Counts the marker for this character and plays its sound when due. The first hit of a name
// creates its counter, and later hits reuse it, so a name has at most one counter per entry.
void RigidCharacterSimulator::OnAnimationMarker(mapped_const_string_ref marker, Entity::ID id)
{
    const std::string name = marker.str();
    CharacterEntry* entry = FindEntry(id);
    if (entry == nullptr)
        return;
    bool known = false;
    for (MarkerCounter& counter : entry->markerCounters) {
        if (counter.name != name)
            continue;
        known = true;
        // Hits are counted even when the timer keeps them silent, so they still use up the
        // marker's FrameSkipCount.
        ++counter.hitCount;
        // A repeat is let through only once the timer is at or below MinRepeatTime.
        // PlayMarkerSound sets the timer back to ResetTime, so with a ResetTime of 0.5 and a
        // MinRepeatTime of 0.2 a hit at 0.4 is silent.
        if (counter.definition->MinRepeatTime >= counter.timer)
            PlayMarkerSound(counter, id);
    }
    if (known)
        return;
    const AnimationMarkerDefinition* definition = TableOf<AnimationMarkerDefinition>().Find(name);
    if (definition == nullptr) {
        // A marker the definitions do not know is skipped; the battle goes on.
        if (warnedMarkers_.insert(name).second) {
            // Logged once per marker name for the whole simulator, not once per character, because
            // the set of names is shared. Without it a looping animation would fill the log.
            LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                    "AnimationMarkers: character '" + entry->character->GetDefinition().GetName().str() +
                        "': marker '" + name + "' has no definition; skipped");
        }
        return;
    }
    // Starts at one hit, as this call is the first. The sound is handled before the push, while
    // the counter is still a local, and the timer it sets is moved into the list with it.
    MarkerCounter counter{name, 0.0f, 1, definition};
    PlayMarkerSound(counter, id);
    entry->markerCounters.push_back(std::move(counter));
}

// Restarts the marker's timer and plays the walk or climb cue of the unit. The timer restarts even
// when no sound follows.
void RigidCharacterSimulator::PlayMarkerSound(MarkerCounter& counter, Entity::ID id)
{
    counter.timer = counter.definition->ResetTime;
    // The first FrameSkipCount hits are silent. With a count of 1, hit 1 gives 1 <= 1 and is
    // skipped, and hit 2 is heard; with 0 the first hit already sounds.
    if (counter.hitCount <= counter.definition->FrameSkipCount)
        return;
    const Actor* unit = world_->registry.GetActor(id);
    if (unit == nullptr)
        return;
    const ActorDefinition& definition = unit->GetActorDefinition();
    const mapped_const_string_ref cue = counter.definition->ActorProperty == MarkerActorProperty::WalkSound
                                            ? definition.WalkSound
                                            : definition.ClimbSound;
    world_->PlaySoundAtEntity(*unit, cue, 1.0f, 1.0f);
}

} // namespace qrn
