/*
 * Builds a free body's settings from its definition and saves or restores its state in the
 * archive. Write and Read must handle the same fields in the same order, since the stream carries
 * no field names. The definition is not part of that stream, so an object has to be constructed
 * with one before Read fills in the rest. Motion comes last: it is taken from the physics body on
 * saving and pushed back to it on loading.
 */
#include "Game/World/PhysicalObject.h"

#include <box2d/box2d.h>
#include <cmath>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Assert.h"
#include "Game/World/BodyMotion.h"

namespace qrn {

PhysicalObject::PhysicalObject(std::shared_ptr<const PhysicalObjectDefinition> definition)
    : Entity(EntityType::PhysicalObject), m_definition(std::move(definition))
{
    // The parameter has already been moved from, so the definition is reached through the member;
    // GetDefinition asserts that it is not null. Read later overwrites the render priority, fade
    // and settles values set here.
    const PhysicalObjectDefinition& d = GetDefinition();
    renderPriority = d.Visuals.RenderPriority;
    if (d.FadeTime > 0.0f)
        fade.Start(d.FadeTime, d.FadeDelay);
    settles = !d.ReplacementWhenStill.empty();
    collisionType = d.CollisionType;
    collideAgainst = d.CollideAgainst;
}

PhysicalObject::~PhysicalObject() = default;

const PhysicalObjectDefinition& PhysicalObject::GetDefinition() const
{
    QRN_ASSERT(m_definition != nullptr, "physical object without definition");
    return *m_definition;
}

void PhysicalObject::Write(OutputArchive& archive) const
{
    Entity::Write(archive);
    // Version number of the block. Read uses it to choose the fade's layout, so a changed layout
    // needs a new number here and a branch there.
    archive.WriteVarUInt(1);
    archive.WriteVarUInt(static_cast<std::uint32_t>(rects.size()));
    for (const fpRect& rect : rects)
        archive.WriteRaw16(rect);
    archive.WriteCString(rigidCharacter.c_str());
    archive.WriteRaw8(scale);
    archive.WriteCString(partImage.c_str());
    archive.WriteBytes(partTransform.data(), sizeof(partTransform));
    archive.WriteRaw4(renderPriority);
    archive.WriteVarUInt(static_cast<std::uint32_t>(points.size()));
    for (const fpVector2& point : points)
        archive.WriteRaw8(point);
    fade.Write(archive);
    archive.WriteBool(checkSolidOnCreate);
    archive.WriteBool(settles);
    archive.WriteCString(lootName.c_str());
    // With a body the live motion is saved, because the object's own fields serve only when there
    // is none. The angle has one more exception: keepOwnPosition saves the object's own.
    archive.WriteRaw8(body != nullptr ? GetBodyLinearVelocity(*body) : velocity);
    archive.WriteRaw4(body != nullptr && !keepOwnPosition ? body->GetAngle() : angle);
    archive.WriteRaw4(body != nullptr ? body->GetAngularVelocity() : angularVelocity);
}

void PhysicalObject::Read(InputArchive& archive)
{
    Entity::Read(archive);
    std::uint32_t version = 1;
    archive.ReadVersion(version);
    std::uint32_t count = archive.ReadVarUInt();
    // Checked before the vector is sized, so that a corrupt count is caught ahead of the
    // allocation.
    archive.CheckCount(count, sizeof(fpRect));
    rects.assign(count, {});
    for (fpRect& rect : rects)
        archive.ReadRaw16(rect);
    rigidCharacter = archive.ReadInternedString();
    archive.ReadRaw8(scale);
    partImage = archive.ReadInternedString();
    archive.ReadBytes(sizeof(partTransform), partTransform.data());
    archive.ReadRaw4(renderPriority);
    count = archive.ReadVarUInt();
    archive.CheckCount(count, sizeof(fpVector2));
    points.assign(count, {});
    for (fpVector2& point : points)
        archive.ReadRaw8(point);
    // Version 0 stored the fade in a raw form; the fields after it are read alike for both
    // versions.
    if (version == 0)
        fade.ReadRawForm(archive);
    else
        fade.Read(archive);
    checkSolidOnCreate = archive.ReadBool();
    settles = archive.ReadBool();
    lootName = archive.ReadInternedString();

    fpVector2 savedVelocity;
    float savedAngle = 0.0f;
    float savedSpin = 0.0f;
    archive.ReadRaw8(savedVelocity);
    archive.ReadRaw4(savedAngle);
    archive.ReadRaw4(savedSpin);
    // The motion goes onto a body, which takes no NaN or infinity.
    archive.Check(savedVelocity.IsFinite() && std::isfinite(savedAngle) && std::isfinite(savedSpin),
                  "Invalid physical object motion");
    velocity = savedVelocity;
    SetBodyLinearVelocity(body, velocity);
    angle = savedAngle;
    // Both angles start equal, so the load itself does not count as a turn.
    previousAngle = angle;
    // SetTransform needs a position too, so the body's current one is passed back and only the
    // angle changes.
    if (body != nullptr)
        body->SetTransform(body->GetPosition(), angle);
    angularVelocity = savedSpin;
    SetBodyAngularVelocity(body, angularVelocity);
}

} // namespace qrn
