/*
 * Holds an effect's shared definition next to its switching, anchoring and drawing state, and
 * saves that state behind the Entity block. The definition itself is not written, so an effect
 * must be constructed with the right one before Read fills in the rest.
 */
#include "Game/World/Effect.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Assert.h"

namespace qrn {

Effect::Effect(std::shared_ptr<const EffectDefinition> definition)
    : Entity(EntityType::Effect), m_definition(std::move(definition))
{}

Effect::~Effect() = default;

const EffectDefinition& Effect::GetDefinition() const
{
    // The constructor accepts a null pointer, so the check happens on use.
    QRN_ASSERT(m_definition != nullptr, "effect without definition");
    return *m_definition;
}

void Effect::Write(OutputArchive& archive) const
{
    Entity::Write(archive);
    archive.WriteVarUInt(0);
    archive.WriteString(onEvent);
    archive.WriteString(offEvent);
    archive.WriteString(toggleEvent);
    archive.WriteRaw4(attachedId.value);
    archive.WriteCString(boneName.c_str());
    archive.WriteRaw4(rotation);
    archive.WriteRaw4(depth);
    archive.WriteRaw8(scale);
    // The order of this list is part of the save format and must match the pointer list in Read.
    for (bool value : {cullOffscreen, persistent, finished, on, restart, anchorLost, keepWhenFinished, lastFlag})
        archive.WriteBool(value);
}

void Effect::Read(InputArchive& archive)
{
    Entity::Read(archive);
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    onEvent = archive.ReadString();
    offEvent = archive.ReadString();
    toggleEvent = archive.ReadString();
    archive.ReadRaw4(attachedId.value);
    boneName = archive.ReadInternedString();
    archive.ReadRaw4(rotation);
    archive.ReadRaw4(depth);
    archive.ReadRaw8(scale);
    // Pointers are needed because a list of plain bools would hold copies, and the loaded values
    // would be lost.
    for (bool* value :
         {&cullOffscreen, &persistent, &finished, &on, &restart, &anchorLost, &keepWhenFinished, &lastFlag})
        *value = archive.ReadBool();
    // An event-controlled effect waits for its event again.
    if (on && !onEvent.empty())
        on = false;
}

} // namespace qrn
