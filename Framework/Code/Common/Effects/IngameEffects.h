#pragma once
// Spawns the battle's rigid characters by name and measures what they draw. Until character files
// are read, the names are registered with definitions built in code.
#include <memory>
#include <string>
#include <unordered_map>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class AssetHandler;
class RigidCharacter;
class RigidCharacterDefinition;

// Min and max corners; infinite (min above max) when nothing is drawn.
struct CharacterBounds
{
    float minX;
    float minY;
    float maxX;
    float maxY;
};

class IngameEffects
{
public:
    // The handler may be null (tests); it is kept for the character files read later.
    explicit IngameEffects(AssetHandler* assets = nullptr);
    ~IngameEffects();

    void Register(const std::string& name, std::shared_ptr<const RigidCharacterDefinition> definition);
    // Null for a name that was not registered.
    std::shared_ptr<RigidCharacter> Spawn(const std::string& name) const;
    // Advances the effect parts of the character (it has none yet).
    void Update(RigidCharacter& character, const fpVector2& offset, float frameTime, int flags);
    // The drawn parts of the character and its attachments, from their mesh outlines.
    CharacterBounds GetBounds(const RigidCharacter& character) const;

private:
    AssetHandler* assets_;
    std::unordered_map<std::string, std::shared_ptr<const RigidCharacterDefinition>> definitions_;
};

} // namespace qrn
