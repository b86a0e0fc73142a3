/*
 * Builds rigid characters whose definitions name particle effects on their empties, and keeps
 * those effects in step with the character. Spawn turns each particle entry it finds into a part:
 * the running effect, the index of its empty and a pointer to the entry with its flags. Update
 * places and advances the parts, CollectParts lists them for drawing and GetBounds measures them;
 * all three walk the attachments recursively. Placement reads the bone transforms, visibility and
 * tint held by the character, so the character has to be posed first.
 */
#include "Game/Presentation/IngameEffects/IngameEffects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"

namespace qrn {

namespace {

constexpr std::string_view kParticleProperty = "Particle";
constexpr const char* kCharacterFileExtension = ".irc";

bool Has(const EffectParticle& entry, EffectParticleFlags flag)
{
    return HasAny(entry.Flags, flag);
}

void Merge(fpBox& box, const fpBox& other)
{
    // An empty box leaves the target as it is. Otherwise the result spans both: (0, 0)-(4, 4)
    // merged with (2, -1)-(6, 3) gives (0, -1)-(6, 4).
    if (other.IsEmpty())
        return;
    box.minX = std::min(box.minX, other.minX);
    box.minY = std::min(box.minY, other.minY);
    box.maxX = std::max(box.maxX, other.maxX);
    box.maxY = std::max(box.maxY, other.maxY);
}

const HandledRigidCharacter* AsHandled(const RigidCharacter& character)
{
    // The kind tag guards the static_cast. For a plain rigid character the result is null, and
    // callers skip the parts but still visit the attachments.
    return character.kind == HandledRigidCharacter::kKind ? static_cast<const HandledRigidCharacter*>(&character)
                                                          : nullptr;
}

// Moves the effect onto its empty: position, rotation and mirroring as the empty stands in the world.
void PlacePart(const RigidCharacter& character, const HandledRigidCharacter::Part& part, const fpVector2& offset)
{
    const RigidCharacterDefinition& definition = character.GetDefinition();
    // The index was taken by Spawn from this same definition's list, so it is in range as long as
    // the character keeps that definition.
    const RigidCharacterDefinition::Empty& empty = definition.empties[static_cast<std::size_t>(part.empty)];
    const fpMatrix43 place = ComposeTransform(empty.transform, character.boneTransforms[empty.bone]);
    const fpVector2 xAxis{place.m[0][0], place.m[0][1]};
    const fpVector2 yAxis{place.m[1][0], place.m[1][1]};
    ParticleEffect& effect = *part.effect;
    effect.SetPosition({place.t[0], place.t[1]});
    effect.SetOffset(offset);
    if (!Has(*part.entry, EffectParticleFlags::IgnoreRotation)) {
        // atan2 answers between -pi and pi; the negative half is moved up by a full turn. An x
        // axis of (0, -1) gives -pi/2, which becomes 3pi/2.
        float rotation = std::atan2(xAxis.y, xAxis.x);
        if (rotation < 0.0f)
            rotation += 2.0f * std::numbers::pi_v<float>;
        effect.SetRotation(rotation);
    }
    // The sign of the two axes' cross product tells mirroring from rotation: x (1, 0) with y (0,
    // 1) gives 1, not flipped, while x (-1, 0) with y (0, 1) gives -1, flipped. With DontMirror
    // the effect's flip state is not touched.
    if (!Has(*part.entry, EffectParticleFlags::DontMirror))
        effect.SetFlipped(yAxis.y * xAxis.x - yAxis.x * xAxis.y < 0.0f);
}

} // namespace

IngameEffects::IngameEffects(AssetHandler& assets, const std::int32_t* qualityLevel)
    : assets_(&assets), particles_(&assets, kParticleFile, qualityLevel)
{}

IngameEffects::~IngameEffects() = default;

std::string IngameEffects::CharacterFileName(const std::string& name)
{
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.find_last_of('.');
    // A dot counts only after the last slash, so a dotted folder is no extension: "a.b/ship"
    // becomes "a.b/ship.irc", while "a/ship.irc" stays as it is.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? name : name + kCharacterFileExtension;
}

std::shared_ptr<HandledRigidCharacter> IngameEffects::Spawn(const std::string& characterName)
{
    const std::string name = CharacterFileName(characterName);
    std::shared_ptr<RigidCharacterDefinition> definition;
    try {
        // Only the definition's own exception type is caught here; any other one passes on to the
        // caller.
        definition = assets_->Get<RigidCharacterDefinition>(mapped_const_string_ref::InternString(name));
    } catch (const RigidCharacterDefinitionException& error) {
        // A broken file must not stop the battle: the owner shows no character.
        if (reported_.insert(name).second) {
            // The insertion succeeds only the first time a name is seen, so later spawns of the
            // same broken file return null without another warning.
            LogLine(LogCategory::Files, LogHandler::LevelWarning,
                    "rigid character: skipped the broken file " + name + ": " + error.what());
        }
        return nullptr;
    }
    if (definition == nullptr || definition->GetState() != AssetLoaded)
        return nullptr;
    auto character = std::make_shared<HandledRigidCharacter>(definition);
    const auto& empties = definition->empties;
    for (std::size_t i = 0; i < empties.size(); ++i) {
        for (const auto& [key, value] : empties[i].properties) {
            if (std::string_view(key) != kParticleProperty)
                continue;
            // One property can yield several parts, one per particle entry. Unknown effect names
            // and effects that cannot be created are skipped, and the character is still returned.
            const EffectDefinition* effectDefinition = TableOf<EffectDefinition>().Find(std::string_view(value));
            if (effectDefinition == nullptr)
                continue;
            for (const EffectParticle& entry : effectDefinition->ParticleEffects) {
                std::shared_ptr<ParticleEffect> effect = particles_.CreateEffect(std::string_view(entry.Name));
                if (effect == nullptr)
                    continue;
                // The part keeps the address of the entry inside the effect table, so the table's
                // entries must stay in place for as long as the character lives.
                character->parts.push_back({std::move(effect), static_cast<std::int32_t>(i), &entry});
                character->hasLight = character->hasLight || Has(entry, EffectParticleFlags::IsLight);
            }
        }
    }
    return character;
}

void IngameEffects::Update(RigidCharacter& character, const fpVector2& offset, float frameTime, bool hidden)
{
    if (character.kind == HandledRigidCharacter::kKind) {
        auto& handled = static_cast<HandledRigidCharacter&>(character);
        const std::size_t quadCount = character.GetDefinition().quads.size();
        const std::vector<bool>& visibility = character.player.visibility;
        for (HandledRigidCharacter::Part& part : handled.parts) {
            ParticleEffect& effect = *part.effect;
            // The visibility list holds the quads first and the empties after them: with 5 quads,
            // empty 2 is bit 7. A set bit means hidden, and an empty beyond the list's end counts
            // as shown.
            const std::size_t bit = quadCount + static_cast<std::size_t>(part.empty);
            const bool emptyHidden = bit < visibility.size() && visibility[bit];
            if (hidden || emptyHidden) {
                if (!effect.IsStopped())
                    effect.SetStopped(true);
            } else {
                if (effect.IsStopped()) {
                    // An effect shown again resumes where it stopped, unless it has finished or
                    // its entry forces a restart; then it begins anew.
                    if (effect.IsFinished() || Has(*part.entry, EffectParticleFlags::ForceRestart)) {
                        effect.Reset();
                        effect.Init();
                    }
                    effect.SetStopped(false);
                }
                effect.SetColor(character.tint.ToPremultipliedRGBA8());
                PlacePart(character, part, offset);
            }
            // Stopped effects are advanced too, but they are not placed, so they keep the position
            // they last had.
            effect.Update(frameTime);
        }
    }
    // Hiding passes down: a hidden attachment hides all that hangs below it, whatever its own
    // flags say.
    for (RigidCharacter::Attachment& attachment : character.attachments)
        Update(*attachment.character, offset, frameTime, hidden || attachment.hidden);
}

void IngameEffects::CollectParts(const RigidCharacter& character, PartList& out) const
{
    if (const HandledRigidCharacter* handled = AsHandled(character)) {
        out.reserve(out.size() + handled->parts.size());
        for (const HandledRigidCharacter::Part& part : handled->parts) {
            if (Has(*part.entry, EffectParticleFlags::HideOnDisable) && part.effect->IsStopped())
                continue;
            // The list is appended to, not cleared, and its raw pointers stay owned by the
            // character's parts, so it must not outlive them.
            out.emplace_back(part.effect.get(), part.entry);
        }
    }
    for (const RigidCharacter::Attachment& attachment : character.attachments)
        CollectParts(*attachment.character, out);
}

fpBox IngameEffects::GetBounds(const RigidCharacter& character, std::int32_t mask, bool hidden) const
{
    fpBox box = fpBox::Empty();
    const auto bits = static_cast<std::uint32_t>(mask);
    if (!hidden && (bits & RigidCharacter::kOwnMask) != 0) {
        const fpRect own = character.GetBounds(RigidCharacter::kOwnMask);
        Merge(box, {own.x, own.y, own.x + own.width, own.y + own.height});
    }
    if (const HandledRigidCharacter* handled = AsHandled(character)) {
        // Neither the mask nor the hidden state filters the effects; they only decide about quads
        // and attachments.
        for (const HandledRigidCharacter::Part& part : handled->parts)
            Merge(box, part.effect->bounds);
    }
    if ((bits & ~RigidCharacter::kOwnMask) == 0)
        return box;
    for (const RigidCharacter::Attachment& attachment : character.attachments) {
        if ((attachment.mask & bits) == 0)
            continue;
        // The own bit is added so that an attachment picked by one of the other bits also counts
        // its own quads.
        Merge(box, GetBounds(*attachment.character, static_cast<std::int32_t>(bits | RigidCharacter::kOwnMask),
                             hidden || attachment.hidden));
    }
    return box;
}

fpRect IngameEffects::GetBoundsRect(const RigidCharacter& character) const
{
    // -1 sets every mask bit, which selects the character's quads and each attachment with a
    // non-zero mask.
    const fpBox box = GetBounds(character, -1, false);
    if (box.IsEmpty())
        return {character.position.x, character.position.y, 0.0f, 0.0f};
    return {box.minX, box.minY, box.maxX - box.minX, box.maxY - box.minY};
}

} // namespace qrn
