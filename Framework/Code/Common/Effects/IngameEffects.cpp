/*
 * Spawns characters from definitions registered by name and measures the area they draw. Spawn
 * looks the name up and builds a new character around the shared definition, so characters of one
 * name use the same definition. GetBounds begins with an inverted box and lets GrowBounds widen
 * it.
 */
#include "Framework/Code/Common/Effects/IngameEffects.h"

#include <algorithm>
#include <limits>

#include "Framework/Code/Common/Effects/RigidCharacter.h"

namespace qrn {

namespace {

// Recurses through shown attachments, whose points join the box without the parent's transform, so
// their part transforms must already be in the same space. Hiding an attachment skips everything
// below it, while a hidden part does not hide attachments.
void GrowBounds(const RigidCharacter& character, CharacterBounds& bounds)
{
    const auto& parts = character.GetDefinition().GetParts();
    const auto& transforms = character.GetPartTransforms();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (character.IsPartHidden(static_cast<std::int32_t>(i)))
            continue;
        for (const fpVector2& point : parts[i].mesh) {
            const fpVector2 p = transforms[i].Apply(point.x, point.y, 0.0f);
            bounds.minX = std::min(bounds.minX, p.x);
            bounds.minY = std::min(bounds.minY, p.y);
            bounds.maxX = std::max(bounds.maxX, p.x);
            bounds.maxY = std::max(bounds.maxY, p.y);
        }
    }
    for (const CharacterAttachment& attachment : character.GetAttachments()) {
        if (!attachment.hidden)
            GrowBounds(*attachment.character, bounds);
    }
}

} // namespace

IngameEffects::IngameEffects(AssetHandler* assets) : assets_(assets) {}

IngameEffects::~IngameEffects() = default;

void IngameEffects::Register(const std::string& name, std::shared_ptr<const RigidCharacterDefinition> definition)
{
    definitions_[name] = std::move(definition);
}

std::shared_ptr<RigidCharacter> IngameEffects::Spawn(const std::string& name) const
{
    const auto it = definitions_.find(name);
    if (it == definitions_.end() || it->second == nullptr)
        return nullptr;
    return std::make_shared<RigidCharacter>(it->second, name);
}

void IngameEffects::Update(RigidCharacter&, const fpVector2&, float, int) {}

CharacterBounds IngameEffects::GetBounds(const RigidCharacter& character) const
{
    // The first point replaces all four infinities: after (3, 5) alone the box is 3, 5, 3, 5.
    constexpr float inf = std::numeric_limits<float>::infinity();
    CharacterBounds bounds{inf, inf, -inf, -inf};
    GrowBounds(character, bounds);
    return bounds;
}

} // namespace qrn
