#pragma once

// Vocabularies of game objects, shared with tile maps, physical objects and projectiles.

#include <cstdint>

namespace qrn {

enum SmartObjectType : int32_t
{
    SmartObjectType_None = 0,
    SmartObjectType_Cover = 1,
    SmartObjectType_CoverSingle = 2,
    SmartObjectType_CoverPopup = 3,
    SmartObjectType_Door = 4,
    SmartObjectType_Loot = 5,
    SmartObjectType_Shop = 6,
    SmartObjectType_SpawnPoint = 7,
    SmartObjectType_ShieldGenerator = 8,
    SmartObjectType_Zone = 9,
    SmartObjectType_Turret = 10,
};

// Flag set of object collision kinds.
namespace CollisionType {
enum : int32_t
{
    None = 0,
    Actor = 1,
    Hanging = 2,
    Door = 4,
    Ladder = 8,
    Interaction = 16,
    BackgroundObject = 32,
    CoverSoft = 64,
    CoverHard = 128,
    Cover = 192,
    Debris = 512,
    Interior = 1024,
    Interactable = 2048,
    Flammable = 4096,
    Hat = 0x10000,
    Shield = 0x20000,
};
}

// Flag set of the ways a unit may interact with an object.
namespace InteractionTriggers {
enum : int32_t
{
    None = 0,
    Talk = 1,
    Use = 2,
    Damage = 4,
    Auto = 8,
};
}

enum InteractionFunction : int32_t
{
    InteractionFunction_None = 0,
    InteractionFunction_Generic = 1,
    InteractionFunction_Button = 2,
    InteractionFunction_Cover = 3,
    InteractionFunction_Door = 4,
    InteractionFunction_Turret = 5,
    InteractionFunction_ConsoleMap = 6,
    InteractionFunction_Loot = 7,
    InteractionFunction_LootHat = 8,
    InteractionFunction_Shop = 9,
};

enum BulletTimeMode : int32_t
{
    BulletTimeMode_Disable = 0,
    BulletTimeMode_Chance = 1,
    BulletTimeMode_Prefer = 2,
    BulletTimeMode_Force = 3,
};

enum DirectionMode : int32_t
{
    DirectionMode_Rotate = 0,
    DirectionMode_FlipX = 1,
};

enum EntranceFacing : int32_t
{
    EntranceFacing_Off = 0,
    EntranceFacing_FrontFacing = 1,
    EntranceFacing_BackFacing = 2,
};

// Keyword texts to values; unknown words give 0.
int32_t ParseSmartObjectType(const char* text);
int32_t ParseCollisionType(const char* text); // flag set
int32_t ParseInteractionTriggers(const char* text); // flag set
int32_t ParseInteractionFunction(const char* text);
int32_t ParseBulletTimeMode(const char* text);
int32_t ParseDirectionMode(const char* text);
int32_t ParseEntranceFacing(const char* text);

} // namespace qrn
