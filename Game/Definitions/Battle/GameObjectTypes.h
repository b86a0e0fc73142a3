/*
 * Defines the enums for battle objects as word lists, where each X row ties an enumerator to a
 * fixed number and to the text that stands for it, if it has one. Lists given to QRN_VOCABULARY
 * hold a single choice and count up from 0; lists given to QRN_FLAGS hold bits that can be
 * combined, so a new flag needs a bit no other row uses. Cover in CollisionType is a mask, 64 +
 * 128 = 192, and overlaps CoverSoft and CoverHard. Numbers don't carry over between lists: Cover
 * is 1, 192 or 3 depending on the enum, so casting from one to another gives wrong kinds.
 */
#pragma once

// Vocabularies of game objects, shared with tile maps, physical objects and projectiles.

#include <cstdint>

#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

// An unknown word is None.
#define QRN_SMART_OBJECT_TYPE_WORDS(X)                                                                                 \
    X(None, 0, nullptr)                                                                                                \
    X(Cover, 1, "Cover")                                                                                               \
    X(CoverSingle, 2, "CoverSingle")                                                                                   \
    X(CoverPopup, 3, "CoverPopup")                                                                                     \
    X(Door, 4, "Door")                                                                                                 \
    X(Loot, 5, "Loot")                                                                                                 \
    X(Shop, 6, "Shop")                                                                                                 \
    X(SpawnPoint, 7, "SpawnPoint")                                                                                     \
    X(ShieldGenerator, 8, "ShieldGenerator")                                                                           \
    X(Zone, 9, "Zone")                                                                                                 \
    X(Turret, 10, "Turret")
// Holds one choice, not a set of bits: CoverPopup is 3, which equals Cover 1 | CoverSingle 2, so a
// bit test would mix them up. None has nullptr in the word column, while CollisionType,
// InteractionTriggers and InteractionFunction spell it "none". The words here are capitalised like
// the enumerators, as in "SpawnPoint", whereas the lists below use lower case with underscores, as
// in "console_map". A new row needs a number and a word of its own, and every row except the last
// must end in a backslash, or the macro stops early.
QRN_VOCABULARY(SmartObjectType, int32_t, QRN_SMART_OBJECT_TYPE_WORDS)

// Flag set of object collision kinds.
#define QRN_COLLISION_TYPE_WORDS(X)                                                                                    \
    X(None, 0, "none")                                                                                                 \
    X(Actor, 1, "actor")                                                                                               \
    X(Hanging, 2, "hanging")                                                                                           \
    X(Door, 4, "door")                                                                                                 \
    X(Ladder, 8, "ladder")                                                                                             \
    X(Interaction, 16, "interaction")                                                                                  \
    X(BackgroundObject, 32, "background_object")                                                                       \
    X(CoverSoft, 64, "cover_soft")                                                                                     \
    X(CoverHard, 128, "cover_hard")                                                                                    \
    X(Cover, 192, "cover")                                                                                             \
    X(Debris, 512, "debris")                                                                                           \
    X(Interior, 1024, "interior")                                                                                      \
    X(Interactable, 2048, "interactable")                                                                              \
    X(Flammable, 4096, "flammable")                                                                                    \
    X(Hat, 0x10000, "hat")                                                                                             \
    X(Shield, 0x20000, "shield")
QRN_FLAGS(CollisionType, int32_t, QRN_COLLISION_TYPE_WORDS)

// Flag set of the ways a unit may interact with an object.
#define QRN_INTERACTION_TRIGGER_WORDS(X)                                                                               \
    X(None, 0, "none")                                                                                                 \
    X(Talk, 1, "talk")                                                                                                 \
    X(Use, 2, "use")                                                                                                   \
    X(Damage, 4, "damage")                                                                                             \
    X(Auto, 8, "auto")
QRN_FLAGS(InteractionTriggers, int32_t, QRN_INTERACTION_TRIGGER_WORDS)

#define QRN_INTERACTION_FUNCTION_WORDS(X)                                                                              \
    X(None, 0, "none")                                                                                                 \
    X(Generic, 1, "generic")                                                                                           \
    X(Button, 2, "button")                                                                                             \
    X(Cover, 3, "cover")                                                                                               \
    X(Door, 4, "door")                                                                                                 \
    X(Turret, 5, "turret")                                                                                             \
    X(ConsoleMap, 6, "console_map")                                                                                    \
    X(Loot, 7, "loot")                                                                                                 \
    X(LootHat, 8, "loot_hat")                                                                                          \
    X(Shop, 9, "shop")
QRN_VOCABULARY(InteractionFunction, int32_t, QRN_INTERACTION_FUNCTION_WORDS)

#define QRN_BULLET_TIME_MODE_WORDS(X)                                                                                  \
    X(Disable, 0, "disable")                                                                                           \
    X(Chance, 1, "chance")                                                                                             \
    X(Prefer, 2, "prefer")                                                                                             \
    X(Force, 3, "force")
QRN_VOCABULARY(BulletTimeMode, int32_t, QRN_BULLET_TIME_MODE_WORDS)

#define QRN_DIRECTION_MODE_WORDS(X)                                                                                    \
    X(Rotate, 0, "rotate")                                                                                             \
    X(FlipX, 1, "flip_x")
QRN_VOCABULARY(DirectionMode, int32_t, QRN_DIRECTION_MODE_WORDS)

#define QRN_ENTRANCE_FACING_WORDS(X)                                                                                   \
    X(Off, 0, "off")                                                                                                   \
    X(FrontFacing, 1, "front_facing")                                                                                  \
    X(BackFacing, 2, "back_facing")
QRN_VOCABULARY(EntranceFacing, int32_t, QRN_ENTRANCE_FACING_WORDS)

// The smart-object word of a text; anything else is None.
SmartObjectType ParseSmartObjectType(const char* text);

} // namespace qrn
