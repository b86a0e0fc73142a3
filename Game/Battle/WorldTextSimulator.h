#pragma once
// Floating texts (damage numbers, status words, speech): spawned above units with their stacking
// delay, or at a point; each frame they follow their unit, scale, push apart and expire.
#include <string>
#include <unordered_set>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"

namespace qrn {

class GameObject;
class Simulator;
class World;
class WorldText;
class WorldTextDefinition;
struct FrameTime;

class WorldTextSimulator
{
public:
    // The push of overlapping texts, world units per second at full overlap.
    static constexpr float kPushApartSpeed = 25.0f;
    static constexpr float kPushApartMinShareX = 0.5f;
    static constexpr float kPushApartShareY = 0.5f;

    // Without a Simulator nothing is spawned or destroyed.
    explicit WorldTextSimulator(World& world, Simulator* simulator = nullptr);

    // Object timers count down; texts wait, follow, scale, push apart and expire.
    void Update(const FrameTime& frame);

    // A text above the unit; none when the unit's queued texts wait longer than the definition's
    // "IgnoreWhenOver".
    Entity::ID ShowActorWorldText(GameObject& unit, const std::string& definition, const std::string& text);
    // With a format argument.
    Entity::ID ShowActorWorldTextFormatted(GameObject& unit, const std::string& definition, const std::string& text,
                                           const std::string& argument);
    // The definition's own text.
    Entity::ID ShowActorWorldTextDefault(GameObject& unit, const std::string& definition);
    // A text at a point (damage numbers of objects).
    Entity::ID SpawnFormatted(const fpVector2& position, const std::string& definition, const std::string& text,
                              const std::string& argument);

    // The top centre of the object's bounds, where its texts appear.
    static fpVector2 GetTextAnchor(const GameObject& object);

private:
    // Null for an unknown name, which is logged once.
    const WorldTextDefinition* FindLook(const std::string& definition);
    WorldText* SpawnAbove(GameObject& unit, const std::string& definition);

    World* world_;
    Simulator* simulator_;
    // Scratch of the update, kept so a steady frame allocates nothing.
    std::vector<WorldText*> texts_;
    std::vector<WorldText*> expired_;
    std::unordered_set<std::string> warnedLooks_;
};

} // namespace qrn
