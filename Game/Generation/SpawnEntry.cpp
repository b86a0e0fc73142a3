/*
 * Turns a definition name and a position into a spawn entry. The actor table is asked before the
 * game-object table, then the definition's special type picks the classes and its fields give the
 * box, anchor, group and removal flags. A name found in neither table still gets a tile.
 */
#include "Game/Generation/SpawnEntry.h"

#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/World/Entity.h"

namespace qrn {

namespace {

// The wide oil patch has no definition of its own; it spawns in the narrow one's group.
constexpr const char* kWideOilPatch = "oil_patch_wide";
constexpr const char* kOilPatch = "oil_patch";

// The special type goes before the actor flag, so an actor of a cover type gets the cover classes.
// When neither applies, the classes keep the values the entry came with.
void SetClasses(SmartObjectType type, bool actor, SpawnEntry& entry)
{
    switch (type) {
    case SmartObjectType::Cover:
    case SmartObjectType::CoverSingle:
    case SmartObjectType::CoverPopup:
        entry.placementClass = kCoverPlacementClass;
        entry.layerClass = kCoverLayerClass;
        return;
    case SmartObjectType::Loot:
        entry.placementClass = kLootPlacementClass;
        entry.layerClass = kLootLayerClass;
        return;
    default:
        if (actor) {
            entry.placementClass = kActorPlacementClass;
            entry.layerClass = kActorLayerClass;
        }
        return;
    }
}

bool ForceSpawnOf(const PatchProperties& properties)
{
    const auto found = properties.find("ForceSpawn");
    return found != properties.end() && found->second.ToBool();
}

} // namespace

void ResolveSpawnEntry(const fpVector2& position, mapped_const_string_ref definitionName, SpawnEntry& entry,
                       const PatchProperties* properties)
{
    const ActorDefinition* actor = ActorDefinition::Find(definitionName.c_str());
    const GameObjectDefinition* definition =
        actor != nullptr ? actor : TableOf<GameObjectDefinition>().Find(definitionName.c_str());
    entry.definition = definition;
    if (definition == nullptr) {
        // Without a definition a fixed anchor is used, and the classes, box and flags of the entry
        // stay as they were.
        entry.tileAnchor = fpVector2(0.5f, 0.5f);
        entry.tile = TileOfPoint(position, entry.tileAnchor);
        // Only the group is borrowed here; entry.definition stays null.
        if (definitionName == kWideOilPatch) {
            if (const GameObjectDefinition* oilPatch = TableOf<GameObjectDefinition>().Find(kOilPatch))
                entry.spawnGroup = oilPatch->SpawnGroup.c_str();
        }
        return;
    }
    SetClasses(definition->SpecialType, actor != nullptr, entry);
    entry.collisionBox = definition->CollisionBox;
    entry.tileAnchor = definition->TileAnchor;
    entry.spawnGroup = definition->SpawnGroup.c_str();
    entry.removeFlying = definition->RemoveFlying;
    entry.removeBlocked = definition->RemoveBlocked;
    entry.removeUnattached = definition->RemoveUnattached;
    // Null properties leave forceSpawn unchanged, while properties without the key set it to
    // false.
    if (properties != nullptr)
        entry.forceSpawn = ForceSpawnOf(*properties);
    // The tile depends on the anchor, so it is computed after the definition's anchor is copied.
    entry.tile = TileOfPoint(position, entry.tileAnchor);
}

} // namespace qrn
