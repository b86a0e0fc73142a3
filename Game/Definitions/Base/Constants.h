/*
 * Declares the tuning record for ships, music fades, cameras, victory timing, bullet time and the
 * minimap as plain public members. The initialisers are the fallback for whatever an entry leaves
 * out, since Read changes only what the XML supplies. Other definitions are referred to by
 * interned name, not by pointer, so a name has to be looked up where it is used. GetDefault gives
 * read-only access to the entry in use.
 */
#pragma once
#include <cstdint>

#include "Framework/Code/Common/Core/Color.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// Game-wide tuning values. The file may hold several entries; the game reads
// the one named "default".
class Constants : public DefinitionBase_AutoDecl<Constants>
{
public:
    mapped_const_string_ref PlayerFaction = mapped_const_string_ref::Intern("cowbots");
    mapped_const_string_ref OutsetStart = mapped_const_string_ref::Intern("start");
    mapped_const_string_ref OutsetSkipTutorial = mapped_const_string_ref::Intern("skip_tutorial");
    float ItemSellValue = 0.5f;
    float RareItemSellValue = 0.125f;
    mapped_const_string_ref Captain = mapped_const_string_ref::Intern("piper");
    mapped_const_string_ref SpaceShip = mapped_const_string_ref::Intern("player_ship");
    // The ship and music names from here on start as empty references and carry a name only once
    // the XML gives one.
    mapped_const_string_ref PlayerShipPatchset;
    mapped_const_string_ref PlayerShipPatch;
    mapped_const_string_ref PlayerShipHull;
    mapped_const_string_ref EvacShipPatchset;
    mapped_const_string_ref EvacShipPatch;
    mapped_const_string_ref EvacShipHull;
    mapped_const_string_ref MusicMainMenu;
    mapped_const_string_ref MusicCredits;
    mapped_const_string_ref MusicLoadout;
    mapped_const_string_ref MusicMissionVictory;
    // The music factors start at 1 and the fades and delays at 0; down to
    // OverrideConversationFactor they are attributes of the Music child.
    float ConversationFactor = 1.0f;
    float ConversationFadeTime = 0.0f;
    float ConversationFadeDelay = 0.0f;
    float FadeIn = 0.0f;
    float FadeOut = 0.0f;
    float CombatIntroFade = 0.0f;
    float CombatOutroFade = 0.0f;
    float CombatOutroDelay = 0.0f;
    float OverrideFadeIn = 0.0f;
    float OverrideFadeOut = 0.0f;
    float OverrideConversationFactor = 1.0f;
    float ConstantSoundsSpaceFactor = 0.3f;
    float SpaceCameraSpeed = 2100.0f;
    // Both limits come from the single SpaceCameraMinMaxZoom child, so the file gives them as a
    // pair.
    float SpaceCameraMinZoom = 0.8f;
    float SpaceCameraMaxZoom = 3.0f;
    // The roaming values don't fall back to the plain ones: setting Damping to 0.01 leaves
    // DampingRoaming at 0.001.
    float CameraDamping = 0.001f;
    float CameraDampingRoaming = 0.001f;
    float CameraHeightOffset = 0.0f;        // world units above a unit's bounds centre
    float CameraHeightOffsetRoaming = 0.0f; // world units
    float TileChangeSpeedMultiplier = 1.0f;
    float WaitBetweenRounds = 0.4f;   // seconds
    float WaitBetweenFactions = 0.4f; // seconds
    float ConversationCameraTimeMin = 0.0f;
    float ConversationCameraTimeMax = 0.0f;
    float ConversationCameraDistanceMin = 0.0f;
    float ConversationCameraDistanceMax = 0.0f;
    float IntroCameraEnemySpeed = 2000.0f;
    float IntroCameraReinforcementsSpeed = 2000.0f;
    float IntroCameraLingerTime = 0.5f;
    float IntroCameraLingerTimeFinal = 0.8f;
    float ProjectileCameraLingerTime = 1.0f; // seconds
    float CameraLingerTimeHurt = 1.0f;
    float CameraLingerTimeKill = 1.0f;
    float ActorEffectCameraSpeed = 2000.0f;
    float ActorEffectCameraLingerTime = 1.0f;
    float VictoryCameraApproachTime = 0.0f;
    float VictoryCameraZoom = 1.0f;
    // The initialisers rise from 0 for the music through 1 and 1.5 to 3 for completion. Each has
    // its own child element, so changing one doesn't shift the others.
    float VictoryMusicTime = 0.0f;
    float VictoryBannerTime = 1.0f;
    float VictoryFanfareTime = 1.5f;
    float VictoryCompleteTime = 3.0f;
    float TeleportCameraSpeed = 2000.0f;
    float TeleportCameraLingerTime = 1.0f;
    float TrapCameraSpeed = 2000.0f;
    float TrapCameraTriggerTime = 0.0f; // seconds
    float TrapCameraLingerTime = 1.5f;  // seconds
    float BulletTimeTimeFactor = 0.3f;
    float BulletTimeForcedTimeFactor = 0.1f;
    float BulletTimeKillshotChance = 0.5f;
    // Minimum and maximum are read independently: raising the minimum to 3 alone leaves the
    // maximum at 2, so set both.
    float BulletTimeDurationMin = 1.0f;
    float BulletTimeDurationMax = 2.0f;
    float BulletTimeForcedExtraDuration = 2.0f;
    float BulletTimeGlobalCooldown = 60.0f;
    float HatPickupCameraLingerTime = 1.5f;
    float GrayedOutAmountNoActions = 0.4f;
    float GrayedOutAmountIgnored = 0.75f;
    float GrayedOutFadeSpeed = 3.2f;
    Color4 MinimapFowColor{0.0f, 0.0f, 0.0f, 1.0f};
    // Interned with a capital letter, unlike the lower-case names above.
    mapped_const_string_ref DefaultDifficulty = mapped_const_string_ref::Intern("Regular");
    int32_t InventoryStartSize = 0;
    bool ShowMeleeMarkerOnRunDistance = false;

    void Read(pugi::xml_node element) override;

    // The entry named "default", which the data guarantees.
    static const Constants& GetDefault();
};

QRN_DECLARE_DEFINITION_TABLE(Constants);

} // namespace qrn
