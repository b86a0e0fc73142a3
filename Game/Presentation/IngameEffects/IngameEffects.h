#pragma once
// Spawns rigid characters that carry particle effects on their empties, moves those effects with
// the character each frame, hands them to the drawers and measures a character with its effects.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Bounds.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"

namespace qrn {

class AssetHandler;
class HandledRigidCharacter;
class ParticleEffect;
class RigidCharacter;
struct EffectParticle;

class IngameEffects
{
public:
    // The particle file set every character's effects come from.
    static constexpr const char* kParticleFile = "Effects/ingame.pe";

    using PartList = std::vector<std::pair<ParticleEffect*, const EffectParticle*>>;

    // qualityLevel: the program's particle quality (null: the default); it outlives the effects.
    explicit IngameEffects(AssetHandler& assets, const std::int32_t* qualityLevel = nullptr);
    ~IngameEffects();
    IngameEffects(const IngameEffects&) = delete;
    IngameEffects& operator=(const IngameEffects&) = delete;

    // Null when the file is missing, broken or not loaded; a broken file is logged once. A name
    // without an extension means its ".irc" file, as the definitions name characters.
    std::shared_ptr<HandledRigidCharacter> Spawn(const std::string& name);
    // The file of a character name: a name without an extension means its ".irc" file.
    static std::string CharacterFileName(const std::string& name);
    // Places and advances the parts of the character and of everything attached to it; after the
    // character's own Update, with the same frame time.
    void Update(RigidCharacter& character, const fpVector2& offset, float frameTime, bool hidden);
    // Appends the parts to draw: all but a stopped part that hides when disabled.
    void CollectParts(const RigidCharacter& character, PartList& out) const;
    // Empty bounds have minX +infinity.
    fpBox GetBounds(const RigidCharacter& character, std::int32_t mask, bool hidden) const;
    // Everything; the position with no size when nothing counts.
    fpRect GetBoundsRect(const RigidCharacter& character) const;

    const ParticleManager& GetParticles() const { return particles_; }

private:
    AssetHandler* assets_;
    ParticleManager particles_;
    // Character files whose load threw, each logged once.
    std::unordered_set<std::string> reported_;
};

} // namespace qrn
