/*
 * Carries the per-instance state of a game object: hit points, faction, visuals, animation,
 * attachments, interaction and removal fade. The constructor copies starting values from the
 * shared definition, while visuals are read from the definition until GetVisualOverride makes a
 * private copy. Write and Read handle the same fields in the same order behind the Entity block.
 * The definition is not in that block, so the object, along with its animation machine, must be
 * built from it before Read runs.
 */
#include "Game/World/GameObject.h"

#include <algorithm>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"

namespace qrn {

void InteractionState::Write(OutputArchive& archive) const
{
    // A version of its own lets this block change without raising the one in GameObject::Write.
    archive.WriteVarUInt(0);
    archive.WriteBool(Active);
    archive.WriteBool(Enabled);
    archive.WriteCString(requiredFaction.c_str());
    archive.WriteCString(requiredCharacter.c_str());
    archive.WriteRaw4(useCount);
    archive.WriteBool(flag);
}

void InteractionState::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    Active = archive.ReadBool();
    Enabled = archive.ReadBool();
    requiredFaction = archive.ReadInternedString();
    requiredCharacter = archive.ReadInternedString();
    archive.ReadRaw4(useCount);
    flag = archive.ReadBool();
}

GameObject::GameObject(std::int32_t kind_, std::shared_ptr<const GameObjectDefinition> definition)
    : Entity(EntityType::GameObject), kind(kind_), m_definition(std::move(definition))
{
    // GetDefinition asserts that the definition is not null before the first field is taken from
    // it.
    const GameObjectDefinition& d = GetDefinition();
    hitPoints = d.HitPoints;
    // Such an object still starts with 0 hit points, so IsHostileTarget answers false for it as
    // long as they stay at 0.
    invulnerable = d.HitPoints == 0;
    faction = d.Faction;
    armorType = d.ArmorType;
    turnsAlive = d.TurnsAlive;
    interaction.Active = d.Active;
    // Each object gets its own machine built from the named template, so objects sharing a
    // definition can be in different states.
    if (d.Visuals.Animation != "")
        animationMachine =
            std::make_shared<BehaviorMachine>(*GetAnimationMachineTemplates().at(d.Visuals.Animation.c_str()));
    // With a FadeTime of 0 the timer stays stopped at its default values.
    if (d.FadeTime > 0.0f)
        fade.Start(d.FadeTime, d.FadeDelay);
    pivot = d.TileAnchor;
    collisionType = d.CollisionType;
    // The entity's seed was drawn first; the round takes the generator's next value (as the seed,
    // 0 when no generator is set).
    const std::int64_t first = d.TrapUpdateRoundStart.x;
    const std::int64_t last = d.TrapUpdateRoundStart.y;
    Random* const random = GetGlobalRandom();
    const std::uint64_t r = random != nullptr ? random->NextUInt() : 0;
    // Scales a 32-bit random value to first..last, both ends included. For 0 to 3 and r = 2^31 it
    // gives (4 * 2^31) >> 32 = 2; r = 0 gives first. The bounds are held in 64 bits so that last -
    // first + 1 cannot overflow.
    trapRound = static_cast<std::int32_t>(first + ((static_cast<std::uint64_t>(last - first + 1) * r) >> 32));
}

GameObject::~GameObject() = default;

void GameObject::ReplaceDefinition(std::shared_ptr<const GameObjectDefinition> definition)
{
    QRN_ASSERT(definition != nullptr, "game object without definition");
    // Values copied at construction, such as hit points, faction and the animation machine, stay
    // as they are. GetVisual shows the new definition at once unless the object has an override.
    m_definition = std::move(definition);
}

const GameObjectDefinition& GameObject::GetDefinition() const
{
    QRN_ASSERT(m_definition != nullptr, "game object without definition");
    return *m_definition;
}

VisualInfo& GameObject::GetVisualOverride()
{
    // The first call copies the definition's visuals; from then on the object no longer follows
    // its definition's look, even after ReplaceDefinition. The returned reference points into the
    // optional, so do not hold it across Read, which can reset it.
    if (!m_visualOverride)
        m_visualOverride = GetDefinition().Visuals;
    return *m_visualOverride;
}

const VisualInfo& GameObject::GetVisual() const
{
    return m_visualOverride ? *m_visualOverride : GetDefinition().Visuals;
}

// Answers 1 in the named state, 0 in another and 2 when there is no machine or no current state.
// As 2 also converts to true, compare the result with a number.
int GameObject::IsInAnimationState(const std::string& state) const
{
    if (animationMachine == nullptr || animationMachine->GetCurrentState() == nullptr)
        return 2;
    return animationMachine->GetCurrentState()->GetName() == state ? 1 : 0;
}

void GameObject::PlayAnimation(const std::string& name)
{
    // The name is handed over as a condition, not as a state to switch to.
    if (animationMachine != nullptr)
        animationMachine->SetCondition(name);
    // The flag is set even without a machine; objects of kind 1 leave it alone.
    if (kind != 1)
        animationStarted = true;
}

void GameObject::AddAttachment(const VisualAttachment& attachment)
{
    attachments.push_back(attachment);
    attachmentsChanged = true;
}

void GameObject::RemoveAttachments(mapped_const_string_ref name)
{
    // The change is flagged even when no attachment has the name.
    attachmentsChanged = true;
    std::erase_if(attachments, [&](const VisualAttachment& a) { return a.name == name; });
}

// Replaces the first attachment of the same name in place and drops any further ones; a new name
// is appended. With A, B, C, B and a new B, the place is 1, removal leaves A, C, and the insert
// gives A, B, C.
void GameObject::SetAttachment(const VisualAttachment& attachment)
{
    // The record may be one of this object's own attachments.
    const VisualAttachment replacement = attachment;
    const auto same = std::find_if(attachments.begin(), attachments.end(),
                                   [&](const VisualAttachment& a) { return a.name == replacement.name; });
    if (same == attachments.end()) {
        AddAttachment(replacement);
        return;
    }
    // Everything before the first of the name stays where it is.
    const auto place = same - attachments.begin();
    RemoveAttachments(replacement.name);
    // The place is kept as an index because the removal invalidates iterators into the vector.
    attachments.insert(attachments.begin() + place, replacement);
}

bool GameObject::IsHostileTarget(const GameObject& other) const
{
    // Tests whether this object is a target for the other, so the result can change when the roles
    // are swapped. An object without a faction is no target itself, yet one with a faction is a
    // target for it. An actor counts only while in combat.
    return destroyState == 0 && hitPoints > 0 && (!IsActor() || IsInCombat()) && faction != "" &&
           faction != other.faction;
}

// Attachments and the animationStarted flag are not part of this block.
void GameObject::Write(OutputArchive& archive) const
{
    Entity::Write(archive);
    // Version 1 marks the fade timer as stored in its own versioned form.
    archive.WriteVarUInt(1);
    archive.WriteRaw8(direction);
    archive.WriteRaw4(hitPoints);
    archive.WriteBool(invulnerable);
    archive.WriteBool(suppressDestructionSpawn);
    archive.WriteBool(suppressDestructionFocus);
    archive.WriteByte(static_cast<std::uint8_t>(objectState));
    archive.WriteCString(faction.c_str());
    archive.WriteCString(armorType.c_str());
    archive.WriteCString(editorName.c_str());
    // This version belongs to the property map alone; Read takes it as propertiesVersion.
    archive.WriteVarUInt(0);
    archive.WriteMap(properties, [](OutputArchive& ar, const std::string& name, const Variant& value) {
        ar.WriteString(name);
        value.Write(ar);
    });
    archive.WriteRaw4(savedValue);
    archive.WriteRaw4(turnsAlive);
    fade.Write(archive);
    archive.WriteBool(fadingOut);
    archive.WriteRaw4(fadeOutLevel);
    archive.WriteRaw4(trapRound);
    archive.WriteRaw4(hitpointTriggersFired);
    archive.WriteRaw4(spawnValue);
    interaction.Write(archive);
    archive.WriteBool(m_visualOverride.has_value());
    if (m_visualOverride)
        m_visualOverride->Write(archive);
    // Only the name of the current state is kept. An empty string stands for no machine or no
    // current state.
    const BehaviorMachineState* state = animationMachine ? animationMachine->GetCurrentState() : nullptr;
    archive.WriteString(state != nullptr ? state->GetName() : std::string());
}

void GameObject::Read(InputArchive& archive)
{
    Entity::Read(archive);
    std::uint32_t version = 1;
    archive.ReadVersion(version);
    archive.ReadRaw8(direction);
    archive.ReadRaw4(hitPoints);
    invulnerable = archive.ReadBool();
    suppressDestructionSpawn = archive.ReadBool();
    suppressDestructionFocus = archive.ReadBool();
    archive.ReadEnumByte(objectState);
    faction = archive.ReadInternedString();
    armorType = archive.ReadInternedString();
    editorName = archive.ReadInternedString();
    std::uint32_t propertiesVersion = 0;
    archive.ReadVersion(propertiesVersion);
    // A name is at least its length byte, a Variant its version and set bytes.
    archive.ReadMap(properties, 3, [](InputArchive& ar) {
        std::string name = ar.ReadString();
        Variant value;
        value.Read(ar);
        return std::make_pair(std::move(name), std::move(value));
    });
    archive.ReadRaw4(savedValue);
    archive.ReadRaw4(turnsAlive);
    // Version 0 holds the timer as 16 raw bytes. Choosing the wrong reader would shift every field
    // after it.
    if (version == 0)
        fade.ReadRawForm(archive);
    else
        fade.Read(archive);
    fadingOut = archive.ReadBool();
    archive.ReadRaw4(fadeOutLevel);
    archive.ReadRaw4(trapRound);
    archive.ReadRaw4(hitpointTriggersFired);
    archive.ReadRaw4(spawnValue);
    interaction.Read(archive);
    if (archive.ReadBool()) {
        VisualInfo visual;
        visual.Read(archive);
        m_visualOverride = std::move(visual);
    } else {
        // Drops an override made since construction, so that the object shows its definition's
        // visuals as it did when saved.
        m_visualOverride.reset();
    }
    const std::string state = archive.ReadString();
    // An empty name leaves the machine in whatever state construction gave it.
    if (!state.empty()) {
        // The machine comes from the definition, so a saved state cannot be restored if that
        // definition names no animation.
        archive.Check(animationMachine != nullptr, "Missing animation machine");
        animationMachine->SwitchState(state);
    }
    // Valid states are 0 to 3. The test comes last, after the other members have already been
    // overwritten, so a failed Read leaves the object changed.
    archive.Check(objectState >= 0 && objectState <= 3, "Invalid enum value");
}

} // namespace qrn
