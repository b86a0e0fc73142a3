#pragma once

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/Battle/ActionChange.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"

namespace qrn {

// Flag set of the path link kinds a unit blocks.
#define QRN_PATH_BLOCK_WORDS(X)                                                                                        \
    X(None, 0, "none")                                                                                                 \
    X(DoorClosed, 1, "door_closed")                                                                                    \
    X(DoorLocked, 2, "door_locked")                                                                                    \
    X(FogOfWar, 8, "fow")                                                                                              \
    X(Enemy, 16, "enemy")                                                                                              \
    X(Ladder, 32, "ladder")                                                                                            \
    X(LadderStep, 32, "ladder_step")                                                                                   \
    X(Fall, 64, "fall")                                                                                                \
    X(Air, 128, "air")
QRN_FLAGS(PathBlock, int32_t, QRN_PATH_BLOCK_WORDS)

using BarkMap = std::unordered_map<mapped_const_string_ref, std::vector<mapped_const_string_ref>, StringRefsHash>;

// One kind of unit: a game object with weapons, damage, movement, cover and AI settings.
class ActorDefinition : public GameObjectDefinition, public DefinitionLookup<ActorDefinition>
{
public:
    ActorDefinition();

    mapped_const_string_ref Weapon;
    mapped_const_string_ref WeaponDrawBehindPart;
    mapped_const_string_ref WeaponSecondary;
    mapped_const_string_ref RotateBone;
    float AngleBarrier = std::numeric_limits<float>::infinity();
    float AimHoldDelay = 0.8f;
    float AttackPostDelay = 0.0f;
    std::vector<mapped_const_string_ref> WeaponClasses;
    mapped_const_string_ref Hat;
    mapped_const_string_ref HatDrawBehindPart;
    mapped_const_string_ref RareHatGroup;
    DamageMap Damage; // "Default" (shooting) and "Melee"
    float DamageFactor = 1.0f;
    int32_t WeaponDamageOverrideValue = 0;
    std::vector<int32_t> WeaponDamageOverride; // one value per difficulty
    int32_t MeleeDamageOverrideValue = 0;
    std::vector<int32_t> MeleeDamageOverride; // one value per difficulty
    mapped_const_string_ref MeleeBone;
    fpVector2 MeleeForce{1000.0f, -200.0f};
    float MeleeDelay = 0.5f;
    mapped_const_string_ref MeleeSound;
    float DodgeMelee = 0.0f;
    int32_t MeleeReturnDamage = 0;
    // Scales every melee hit; the composition may set it, the reader never does.
    float MeleeDamageMultiplier = 1.0f;
    fpRect InCoverCollisionBox{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t ActionsPerTurn = 1;
    int32_t JumpHeight = 2;
    float WalkDistance = 0.0f;
    float RunDistance = 0.0f;
    float WalkSpeed = 5.0f;
    float ClimbSpeed = 5.0f;
    float AimShakeAmplitude = 0.0f;
    float AimShakeFrequency = 0.0f;
    int32_t RenderPriorityWhenCurrent = 1030;
    mapped_const_string_ref OnAlertConversation;
    float ExpMultiplier = 1.0f;
    float ShieldRangeMultiplier = 1.0f;
    mapped_const_string_ref ShieldModifier;
    int32_t DamageShrug = 0;
    float HurtMultiplier = 1.0f;
    bool VisualFakeHitPoints = false;
    int32_t VisualFakeHitPointsValue = 0;
    PropertyMap Properties; // filled by battle code, never by the reader
    BarkMap Barks;          // bark type to bark names
    qrn::PathBlock PathBlock = qrn::PathBlock::None;
    mapped_const_string_ref AI;
    mapped_const_string_ref LandingSound;
    mapped_const_string_ref HeavyLandingSound;
    mapped_const_string_ref EndAimSound;
    mapped_const_string_ref EnterCoverSound;
    mapped_const_string_ref LeaveCoverSound;
    mapped_const_string_ref HatHitSound;
    mapped_const_string_ref WalkSound;
    mapped_const_string_ref ClimbSound;
    std::vector<mapped_const_string_ref> Actions;
    fpVector2 EffectScale{1.0f, 1.0f};
    int32_t MaxSpawnCountTotal = 9;
    int32_t MaxSpawnCountPerParent = 3;
    bool SkipIntro = false;
    bool CanApplyModifiers = true;
    bool CanPostCharge = false;
    bool GuardCrouch = true;
    bool GuardCameraFocus = false;
    bool BlockAlert = false;
    bool ActivateOnAlert = false;
    bool CanTakeCover = true;
    bool CanSprint = true;
    bool BlocksPath = false;
    bool CanIgnoreNearbyCover = true;
    bool IgnoreTerritory = false;

    void Read(pugi::xml_node element) override;
    // The weapons the actor names must be defined: an unknown one throws, where a spawn would have.
    void Resolve() override;

    // Entries of the damage map; both exist from construction on.
    const DamageInfo& DefaultDamage() const;
    const DamageInfo& MeleeDamage() const;

private:
    void ApplyHatRule();
};

QRN_DECLARE_DEFINITION_TABLE(ActorDefinition);

} // namespace qrn
