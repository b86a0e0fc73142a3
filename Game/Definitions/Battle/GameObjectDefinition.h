/*
 * Holds the data of one kind of world object together with the small records it is made of. The
 * in-class defaults, plus one set in the constructor, describe an object whose XML says nothing;
 * Read overlays what the XML does say, and Resolve later checks the loot name. ActorDefinition
 * derives from this class and overrides both steps, so a change to a default or a read rule here
 * reaches units too.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Definitions/Base/EventAction.h"
#include "Game/Definitions/Base/VisualInfo.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

using InternedNameMap = std::unordered_map<mapped_const_string_ref, mapped_const_string_ref, StringRefsHash>;

// What an attachment of a game object holds.
enum class AttachmentKind : int32_t
{
    // The values are written out and leave a gap between 2 and 6, so an integer in that gap
    // matches no kind.
    None = 0,
    Weapon = 1,     // a unit's weapon
    Definition = 2, // read from the object's definition
    Hat = 6,        // a unit's hat
};

struct AttachmentInfo
{
    mapped_const_string_ref Name;
    mapped_const_string_ref Bone;
    // Not taken from XML; the code that creates the attachment has to set it.
    AttachmentKind Kind = AttachmentKind::None;
    mapped_const_string_ref DrawBehindPart;
    // For attachments read from a definition, this is the text inside the Attachment element.
    mapped_const_string_ref Content;
    float Depth = 0.0f;
};

struct ChildObjectInfo
{
    mapped_const_string_ref Definition;
    mapped_const_string_ref Bone;
    bool SpawnAtStart = true;
};

struct HitpointTrigger
{
    std::vector<EventAction> Events;
    // A trigger without a Health attribute keeps 0 and so sorts behind those with positive values.
    float Health = 0.0f;
};

// One kind of world object: door, loot container, console, turret, trap, cover, decoration.
class GameObjectDefinition : public DefinitionBase
{
public:
    GameObjectDefinition();

    SmartObjectType SpecialType = SmartObjectType::None;
    mapped_const_string_ref Faction;
    std::array<int32_t, 4> Area{0, 0, 0, 0}; // x, y, width, height
    int32_t Priority = 0;
    // Read from the attribute Type of the Interactable element, not from one called
    // InteractionType; InteractionFunction likewise comes from Function.
    InteractionTriggers InteractionType = InteractionTriggers::None;
    // The member has the same name as its type, so the type is written with qrn:: here and in the
    // other members named this way.
    qrn::InteractionFunction InteractionFunction = qrn::InteractionFunction::None;
    // Starts as "upgrade_glow", which the constructor sets, so it is not empty by default.
    mapped_const_string_ref GlowEffect;
    mapped_const_string_ref DisplayName;
    bool InLadders = false;
    bool DisabledRemovesCollision = false;
    bool OneShot = false;
    bool OnAlarm = false;
    bool AlwaysGlow = false;
    bool GlowWhenNear = false;
    bool Active = false;
    bool RequireCenterOverlap = false;
    fpVector2 GlowOffset{0.0f, 0.0f};
    EntranceFacing DirectTowardEntrance = EntranceFacing::Off;
    bool CanDebugSpawn = false;
    bool IsFlying = false;
    bool RemoveFlying = false;
    bool RemoveBlocked = false;
    bool RemoveUnattached = false;
    bool CanBeObjectiveTarget = true;
    bool CanBeFlanked = false;
    bool CanTriggerKiller = false;
    bool MapIconHideWhenActive = false;
    bool MapIconHideWhenDisabled = false;
    bool MapIconStatic = false;
    bool MapIconCenter = false;
    bool MapIconAnchor = false;
    bool MapIconRotate = false;
    bool ShowDamageOnHit = true;
    bool ShowDamageAtPosition = false;
    bool ShowHealthAlways = false;
    bool CreateDebrisOnDeath = false;
    // Keyed by the BodyPart of each DebrisReplacement entry, so a body part has at most one
    // replacement.
    InternedNameMap DebrisReplacements;
    bool IsLootCollected = false;
    bool StoreEditorName = false;
    bool CanHideQuestPointer = false;
    bool CanBeDirectKilled = false;
    bool TapToActivateAttack = false;
    int32_t FocusCameraOnHitPriority = 0;
    int32_t MinFlyHeight = 4;
    BulletTimeMode DeathBulletTime = BulletTimeMode::Disable;
    float BonusBulletTime = 0.0f;
    fpVector2 PointerOffset{0.0f, 0.0f};
    fpRect CollisionBox{0.0f, 0.0f, 0.0f, 0.0f};
    qrn::CollisionType CollisionType = qrn::CollisionType::BackgroundObject;
    fpVector2 TileAnchor{0.5f, 1.0f};
    fpVector2 FixtureBoundsMargin{0.0f, 0.0f};
    iVector2 SplatTileOffset{0, 0};
    mapped_const_string_ref ArmorType;
    mapped_const_string_ref ArmorChangeOnActivate;
    // Not updated when the XML gives a list, so it may hold the default 1 or an earlier value
    // while HitPointsList is filled. Check the list first.
    int32_t HitPoints = 1;
    std::vector<int32_t> HitPointsList; // one value per difficulty, when given as a list
    int32_t HitPointsMin = 0;
    int32_t ExpReward = 0;
    mapped_const_string_ref KillMusic;
    mapped_const_string_ref KillBanner;
    mapped_const_string_ref KillBannerHeader;
    mapped_const_string_ref KillBannerText;
    mapped_const_string_ref MapIcon;
    mapped_const_string_ref MapIconDisabled;
    mapped_const_string_ref SpawnGroup;
    int32_t SpawnWidth = 0;
    float SpawnMinDepth = 0.0f;
    // Looked up by name in the loot table during Resolve; empty means no lookup.
    mapped_const_string_ref LootDefinition;
    mapped_const_string_ref PickupTable;
    float PickupCount = 0.0f;
    mapped_const_string_ref ObjectiveGroup;
    mapped_const_string_ref SpawnOnDestruction;
    fpVector2 SpawnOnDestructionDir{0.0f, 0.0f};
    mapped_const_string_ref HitEffect;
    mapped_const_string_ref DeathEffect;
    mapped_const_string_ref HurtSound;
    mapped_const_string_ref DeathSound;
    mapped_const_string_ref ActivateSound;
    mapped_const_string_ref DeactivateSound;
    mapped_const_string_ref EnableSound;
    mapped_const_string_ref DisableSound;
    mapped_const_string_ref Material;
    mapped_const_string_ref HealthTextureEmpty;
    mapped_const_string_ref HealthTextureDamaged;
    mapped_const_string_ref HealthTextureFilled;
    fpVector2 HealthTextureOffset{0.0f, 0.0f};
    qrn::DirectionMode DirectionMode = qrn::DirectionMode::Rotate;
    VisualInfo Visuals;
    mapped_const_string_ref ConstantSound;
    float ConstantSoundVolume = 1.0f;
    float ConstantSoundRange = 1500.0f;
    int32_t TurnsAlive = -1; // -1 never expires
    float FadeTime = 0.0f;
    float FadeDelay = 0.0f;
    // Has its own element, while FadeTime and FadeDelay are attributes of Fade; setting one does
    // not affect the other.
    float FadeoutTime = 1.0f;
    float SpawnCost = 0.0f;
    float ShakeAmplitude = 0.0f;
    float ShakeDuration = 0.0f;
    float SpawnPointHoldTime = 0.0f;
    float SpawnPointHoldTimePost = 2.0f;
    mapped_const_string_ref TrapProjectile;
    int32_t TrapUpdateRoundDelay = 0;
    iVector2 TrapUpdateRoundStart{0, 0};
    float TrapFocusRange = 0.0f;
    float Range = 0.0f;
    // As a set it drops repeated names and keeps no order.
    std::unordered_set<std::string> ImmuneTo; // modifier names
    // Read appends here and to ChildObjects without clearing, so entries from earlier data remain.
    std::vector<AttachmentInfo> Attachments;
    std::vector<ChildObjectInfo> ChildObjects;
    // Read restores this order each time it meets a HitpointTriggers element; code that adds
    // triggers elsewhere must keep it itself.
    std::vector<HitpointTrigger> HitpointTriggers; // highest Health first
    std::vector<EventAction> OnAlertTriggers;
    std::vector<EventAction> OnDeathTriggers;

    // Values the XML leaves out keep what the object already holds.
    void Read(pugi::xml_node element) override;
    // A loot definition no table holds is warned of once, naming the object.
    void Resolve() override;
};

QRN_DECLARE_DEFINITION_TABLE(GameObjectDefinition);

} // namespace qrn
