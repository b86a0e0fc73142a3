// The procedural head, eye and weapon motion of a unit's character: the speaker nods and moves its
// jaw, the eyes blink at random intervals, and the aim angle turns one bone or blends three layered
// aim animations. The aim calibration records where the muzzle lies at nine angles.
#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Noise.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Seconds the talk weight takes to fade fully in or out.
constexpr float kTalkFadeSeconds = 0.2f;
// Seconds per noise unit of the nod and of the jaw, and their noise persistences.
constexpr float kHeadNoisePeriod = 2.8f;
constexpr float kHeadNoisePersistence = 0.9f;
constexpr float kJawNoisePeriod = 1.3f;
constexpr float kJawNoisePersistence = 1.0f;
// The jaw stays shut while the noise is below this.
constexpr float kJawClosedBelow = 0.25f;
// Seconds the eyes stay shut at each blink.
constexpr float kBlinkShutSeconds = 0.1f;

constexpr std::uint32_t kAimLayer = 2;
constexpr std::uint32_t kAimCompound = 2;
constexpr std::size_t kAimSamples = 9;
// Attachments searched for the muzzle.
constexpr std::uint32_t kMuzzleMask = 1;

// Mostly near the long end, so blinks stay rare.
float DrawBlinkInterval()
{
    // Squaring r favours small values: r of 0 gives the longest interval, and 0.5 takes off only a
    // quarter of the range between the limits. Without a generator the interval is the longest
    // one.
    Random* random = GetGlobalRandom();
    const float r = random != nullptr ? random->NextFloat() : 0.0f;
    return r * r * (kBlinkIntervalMin - kBlinkIntervalMax) + kBlinkIntervalMax;
}

// Chooses between the two ways of aiming, turning a single bone or blending layers; ApplyAimAngle
// and UpdateAim both have to go by it.
bool HasRotateBone(const Actor& unit)
{
    return !unit.GetActorDefinition().RotateBone.empty();
}

} // namespace

void RigidCharacterSimulator::UpdateTalkHead(CharacterEntry& entry, Actor& unit, float dt)
{
    if (!entry.unit)
        return;
    float& weight = entry.unit->talkWeight;
    // The weight moves linearly: an update of 0.05 seconds changes it by 0.25, so four of them
    // fade the motion fully in or out.
    const float step = dt / kTalkFadeSeconds;
    RigidCharacter& character = *entry.character;
    if (unit.id == speaker_) {
        weight = std::min(weight + step, 1.0f);
    } else {
        const float before = weight;
        weight = std::max(weight - step, 0.0f);
        if (weight == 0.0f) {
            // The overrides are cleared only in the update in which the weight reaches zero. Later
            // silent updates return without touching the bones, leaving them free for other
            // motion.
            if (before > 0.0f) {
                character.ClearBoneOverride("Head");
                character.ClearBoneOverride("Jaw");
            }
            return;
        }
    }
    const float clock = static_cast<float>(clock_);
    // Subtracting 0.5 centres the noise, so the head nods both ways. The noise depends on the
    // clock alone, which keeps the motion smooth at any frame rate, and the weight scales it in
    // and out.
    const float head = (FractalNoise1D(clock / kHeadNoisePeriod, kHeadNoisePersistence) - 0.5f) * weight;
    const float open =
        std::clamp(FractalNoise1D(clock / kJawNoisePeriod, kJawNoisePersistence), 0.0f, 1.0f) - kJawClosedBelow;
    // Squaring softens small openings: noise of 0.75 leaves 0.5 and turns the jaw by 0.25 radians
    // at full weight, while noise of 1 gives about 0.56.
    const float jaw = weight * open * open;
    // An unknown bone takes no override.
    character.SetBoneOverride("Head", RotationTransform(head));
    character.SetBoneOverride("Jaw", RotationTransform(-jaw));
}

void RigidCharacterSimulator::InitBlink(CharacterEntry& entry)
{
    if (!entry.unit)
        return;
    UnitCharacterState& state = *entry.unit;
    state.blinkTimer = DrawBlinkInterval();
    const RigidCharacterDefinition& definition = entry.character->GetDefinition();
    // Resolves the eye names once so that UpdateBlink can work with indices; -1 marks an eye the
    // character lacks.
    const auto quad = [&definition](const char* name) {
        const std::uint32_t index = RigidCharacterDefinition::Find(definition.quadIndex, name);
        return index == RigidCharacterDefinition::kNotFound ? -1 : static_cast<std::int32_t>(index);
    };
    state.rightEyePart = quad("Eye.R");
    state.leftEyePart = quad("Eye.L");
}

void RigidCharacterSimulator::UpdateBlink(CharacterEntry& entry, float dt)
{
    if (!entry.unit)
        return;
    UnitCharacterState& state = *entry.unit;
    // The timer runs on below zero, and that negative stretch is the time the eyes are shut. From
    // 0.02 with updates of 0.05 it goes to -0.03 and -0.08, both shut, and at -0.13 a new interval
    // is drawn.
    state.blinkTimer -= dt;
    if (state.blinkTimer < -kBlinkShutSeconds) {
        state.blinkTimer = DrawBlinkInterval();
        return;
    }
    if (state.blinkTimer < 0.0f) {
        // Shut until the next pose, which the next update evaluates afresh.
        std::vector<bool>& hidden = entry.character->player.visibility;
        for (const std::int32_t eye : {state.rightEyePart, state.leftEyePart}) {
            // Skips a missing eye and an index beyond the list the player currently holds.
            if (eye >= 0 && static_cast<std::size_t>(eye) < hidden.size())
                hidden[static_cast<std::size_t>(eye)] = true;
        }
    }
}

void RigidCharacterSimulator::SetAimBlend(AnimationPlayer& compound, float angle)
{
    const float quarter = kPi / 2.0f;
    // Negative angles aim up. At -45 degrees the weights are up 1, front 0.5, down 0; at 0 only
    // front counts; at +45 degrees they are 0, 1 and 0.5. Angles beyond 90 degrees either way are
    // clamped to the steepest pose. The weights need not add up to 1, as the animations are
    // stacked in layers, so the layer order matters.
    const float up = angle < 0.0f ? 1.0f : 0.0f;
    const float front = angle < 0.0f ? std::clamp((angle + quarter) / quarter, 0.0f, 1.0f) : 1.0f;
    const float down = angle < 0.0f ? 0.0f : std::clamp(angle / quarter, 0.0f, 1.0f);
    const float weights[3] = {up, front, down};
    for (std::uint32_t layer = 0; layer < 3; ++layer) {
        AnimationPlayer::Request request;
        request.layer = layer;
        request.weight = weights[layer];
        request.flags = ModifyTrackFlags::Weight;
        compound.ModifyTracks(request);
    }
}

void RigidCharacterSimulator::ApplyAimAngle(Actor& unit, CharacterEntry& entry, std::uint32_t compound, float angle)
{
    RigidCharacter& character = *entry.character;
    if (HasRotateBone(unit)) {
        // The bone turns relative to the unit, so the facing is taken off first: facing straight
        // down (90 degrees) with an aim of 135 degrees turns the bone by 45.
        const float facing = WrapAngle(std::atan2(unit.direction.y, unit.direction.x));
        character.SetBoneOverride(unit.GetActorDefinition().RotateBone.str(), RotationTransform(angle - facing));
        return;
    }
    // If the compound is not there yet, the pose is left as it is.
    if (compound < character.player.nested.size())
        SetAimBlend(character.player.nested[compound], angle);
}

bool RigidCharacterSimulator::UpdateAim(Actor& unit)
{
    // Calibrates by really posing the character: it starts the aim animation, sets nine angles in
    // turn, reads the muzzle after each, then stops the animation and restores the unit. Without a
    // character nothing is changed.
    CharacterEntry* entry = FindEntry(unit.id);
    if (entry == nullptr)
        return false;
    RigidCharacter* character = entry->character.get();
    const bool simple = HasRotateBone(unit);

    AnimationPlayer::Request request;
    request.layer = kAimLayer;
    request.mode = PlayMode::Loop;
    if (simple)
        request.name = "Aim";
    else
        PlayAimedCompound(*entry, PlayMode::Loop, kAimCompound, request, "Aim");
    character->player.Play(request);

    // Saved because the layered aim is measured facing right, which puts its samples in one
    // orientation. The single bone needs no such turn, since ApplyAimAngle subtracts the facing.
    const fpVector2 facing = unit.direction;
    if (!simple)
        unit.direction = {1.0f, 0.0f};
    // Updating with zero time applies the pose without advancing the animation.
    const FrameTime still;
    UpdateCharacter(still, 0.0f, unit, *entry, Entity::ID());
    unit.aimTable.fullCircle = simple;

    float sum = 0.0f;
    bool found = false;
    for (std::size_t i = 0; i < kAimSamples; ++i) {
        const float step = static_cast<float>(i);
        // The single bone covers a full circle in steps of 45 degrees, with 0 and 360 both
        // sampled. The layered aim runs from 90 down to -90 degrees in steps of 22.5, reaching
        // level at index 4.
        const float angle = simple ? step * kPi / 4.0f : kPi / 2.0f - step * kPi / 8.0f;
        ApplyAimAngle(unit, *entry, kAimCompound, angle);
        // Needed before the muzzle is read; otherwise the transform would still belong to the
        // previous angle.
        character->Update(0.0f);
        BoneTransform muzzle;
        if (character->FindBoneTransform("Muzzle", muzzle, kMuzzleMask)) {
            unit.aimTable.keys[i] = {muzzle.t[0], muzzle.t[1], std::atan2(muzzle.m[0][1], muzzle.m[0][0])};
            sum += muzzle.t[1];
            found = true;
        }
    }
    if (found) {
        // Samples become relative to the unit's base in x and to the mean muzzle height in y. With
        // a base at y 500 and a mean of 420 the pivot height is 80, and a muzzle at 410 is stored
        // as -10.
        const fpVector2 base = unit.GetPosition() + world_->GetTileMapOffset(unit);
        const float meanY = sum / static_cast<float>(kAimSamples);
        unit.aimTable.pivotHeight = base.y - meanY;
        for (AimSample& sample : unit.aimTable.keys) {
            sample.x -= base.x;
            sample.y -= meanY;
        }
    } else {
        // With no muzzle to measure, half the collision box serves as the height and the sample
        // keys stay untouched.
        unit.aimTable.pivotHeight = unit.GetDefinition().CollisionBox.height / 2.0f;
    }

    character->player.StopTracks({kAimLayer, 0.0f, StopTrackFlags::AtOnce});
    // The last sample left the aim at the end of its range, so the bone goes back to the unit's
    // own angle, or the layered tracks are stopped.
    if (simple) {
        ApplyAimAngle(unit, *entry, kAimCompound, unit.aimAngle);
    } else if (kAimCompound < character->player.nested.size()) {
        character->player.nested[kAimCompound].StopTracks(
            {0, 0.0f, StopTrackFlags::AtOnce | StopTrackFlags::AllLayers});
    }
    // Has to come before the final update, which poses the character again with the real facing.
    unit.direction = facing;
    return UpdateCharacter(still, 0.0f, unit, *entry, Entity::ID());
}

} // namespace qrn
