/*
 * Fills the game-wide settings from one XML element and gives access to the entry named "default".
 * Read copies values field by field: some settings are child elements of their own, others are
 * attributes grouped under a shared child such as Music or Camera. No line uses a value read by
 * another, so their order is free. GetDefault takes its entry from the definition table, so that
 * table has to be loaded before the first call.
 */
#include "Game/Definitions/Constants.h"

#include "Framework/Code/Common/Core/Parse.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(Constants)

namespace {

// Two numbers split by the number-separator rule; neither changes without the child.
void ReadMinMaxZoom(const pugi::xml_node& child, float& minZoom, float& maxZoom) {
  // A missing child is an empty node that tests false. Going on would parse an empty text and
  // overwrite both limits.
  if (!child) return;
  const fpVector2 zoom = ParseVector2(child.child_value());
  // The first number is the minimum and the second the maximum; they are not compared or swapped,
  // so the file must give the smaller one first.
  minZoom = zoom.x;
  maxZoom = zoom.y;
}

}  // namespace

// The strings are the file format and the last arguments the fields, so a field can be renamed
// freely, while changing a string also needs a change in the XML.
void Constants::Read(pugi::xml_node element) {
  ReadChildName(element, "PlayerFaction", PlayerFaction);
  // child() returns the first element of that name, so a second Outset element would be ignored.
  ReadAttributeName(element.child("Outset"), "Start", OutsetStart);
  ReadAttributeName(element.child("Outset"), "SkipTutorial", OutsetSkipTutorial);
  ReadChildFloat(element, "ItemSellValue", ItemSellValue);
  ReadChildFloat(element, "RareItemSellValue", RareItemSellValue);
  ReadChildName(element, "Captain", Captain);
  ReadChildName(element, "SpaceShip", SpaceShip);
  // PlayerShip and EvacShip use the same three attribute names; only the child element tells them
  // apart, so the field prefix must match it.
  ReadAttributeName(element.child("PlayerShip"), "Patchset", PlayerShipPatchset);
  ReadAttributeName(element.child("PlayerShip"), "Patch", PlayerShipPatch);
  ReadAttributeName(element.child("PlayerShip"), "Hull", PlayerShipHull);
  ReadAttributeName(element.child("EvacShip"), "Patchset", EvacShipPatchset);
  ReadAttributeName(element.child("EvacShip"), "Patch", EvacShipPatch);
  ReadAttributeName(element.child("EvacShip"), "Hull", EvacShipHull);
  ReadAttributeName(element.child("Music"), "MainMenu", MusicMainMenu);
  ReadAttributeName(element.child("Music"), "Credits", MusicCredits);
  ReadAttributeName(element.child("Music"), "Loadout", MusicLoadout);
  ReadAttributeName(element.child("Music"), "MissionVictory", MusicMissionVictory);
  // From here on the Music fields carry the bare attribute name, without the Music prefix of the
  // four above.
  ReadAttributeFloat(element.child("Music"), "ConversationFactor", ConversationFactor);
  ReadAttributeFloat(element.child("Music"), "ConversationFadeTime", ConversationFadeTime);
  ReadAttributeFloat(element.child("Music"), "ConversationFadeDelay", ConversationFadeDelay);
  ReadAttributeFloat(element.child("Music"), "FadeIn", FadeIn);
  ReadAttributeFloat(element.child("Music"), "FadeOut", FadeOut);
  ReadAttributeFloat(element.child("Music"), "CombatIntroFade", CombatIntroFade);
  ReadAttributeFloat(element.child("Music"), "CombatOutroFade", CombatOutroFade);
  ReadAttributeFloat(element.child("Music"), "CombatOutroDelay", CombatOutroDelay);
  ReadAttributeFloat(element.child("Music"), "OverrideFadeIn", OverrideFadeIn);
  ReadAttributeFloat(element.child("Music"), "OverrideFadeOut", OverrideFadeOut);
  ReadAttributeFloat(element.child("Music"), "OverrideConversationFactor", OverrideConversationFactor);
  ReadChildFloat(element, "ConstantSoundsSpaceFactor", ConstantSoundsSpaceFactor);
  ReadChildFloat(element, "SpaceCameraSpeed", SpaceCameraSpeed);
  // Both limits come from the text of one child, unlike the Min and Max pairs further down, which
  // have a child for each value.
  ReadMinMaxZoom(element.child("SpaceCameraMinMaxZoom"), SpaceCameraMinZoom, SpaceCameraMaxZoom);
  ReadAttributeFloat(element.child("Camera"), "Damping", CameraDamping);
  ReadAttributeFloat(element.child("Camera"), "DampingRoaming", CameraDampingRoaming);
  ReadAttributeFloat(element.child("Camera"), "HeightOffset", CameraHeightOffset);
  ReadAttributeFloat(element.child("Camera"), "HeightOffsetRoaming", CameraHeightOffsetRoaming);
  ReadAttributeFloat(element.child("Camera"), "TileChangeSpeedMultiplier", TileChangeSpeedMultiplier);
  ReadChildFloat(element, "WaitBetweenRounds", WaitBetweenRounds);
  ReadChildFloat(element, "WaitBetweenFactions", WaitBetweenFactions);
  // The two ends of a range are read independently and not checked against each other, here and
  // for the distance and bullet time pairs.
  ReadChildFloat(element, "ConversationCameraTimeMin", ConversationCameraTimeMin);
  ReadChildFloat(element, "ConversationCameraTimeMax", ConversationCameraTimeMax);
  ReadChildFloat(element, "ConversationCameraDistanceMin", ConversationCameraDistanceMin);
  ReadChildFloat(element, "ConversationCameraDistanceMax", ConversationCameraDistanceMax);
  ReadChildFloat(element, "IntroCameraEnemySpeed", IntroCameraEnemySpeed);
  ReadChildFloat(element, "IntroCameraReinforcementsSpeed", IntroCameraReinforcementsSpeed);
  ReadChildFloat(element, "IntroCameraLingerTime", IntroCameraLingerTime);
  ReadChildFloat(element, "IntroCameraLingerTimeFinal", IntroCameraLingerTimeFinal);
  ReadChildFloat(element, "ProjectileCameraLingerTime", ProjectileCameraLingerTime);
  ReadChildFloat(element, "CameraLingerTimeHurt", CameraLingerTimeHurt);
  ReadChildFloat(element, "CameraLingerTimeKill", CameraLingerTimeKill);
  ReadChildFloat(element, "ActorEffectCameraSpeed", ActorEffectCameraSpeed);
  ReadChildFloat(element, "ActorEffectCameraLingerTime", ActorEffectCameraLingerTime);
  ReadChildFloat(element, "VictoryCameraApproachTime", VictoryCameraApproachTime);
  ReadChildFloat(element, "VictoryCameraZoom", VictoryCameraZoom);
  ReadChildFloat(element, "VictoryMusicTime", VictoryMusicTime);
  ReadChildFloat(element, "VictoryBannerTime", VictoryBannerTime);
  ReadChildFloat(element, "VictoryFanfareTime", VictoryFanfareTime);
  ReadChildFloat(element, "VictoryCompleteTime", VictoryCompleteTime);
  ReadChildFloat(element, "TeleportCameraSpeed", TeleportCameraSpeed);
  ReadChildFloat(element, "TeleportCameraLingerTime", TeleportCameraLingerTime);
  ReadChildFloat(element, "TrapCameraSpeed", TrapCameraSpeed);
  ReadChildFloat(element, "TrapCameraTriggerTime", TrapCameraTriggerTime);
  ReadChildFloat(element, "TrapCameraLingerTime", TrapCameraLingerTime);
  ReadChildFloat(element, "BulletTimeTimeFactor", BulletTimeTimeFactor);
  ReadChildFloat(element, "BulletTimeForcedTimeFactor", BulletTimeForcedTimeFactor);
  ReadChildFloat(element, "BulletTimeKillshotChance", BulletTimeKillshotChance);
  ReadChildFloat(element, "BulletTimeDurationMin", BulletTimeDurationMin);
  ReadChildFloat(element, "BulletTimeDurationMax", BulletTimeDurationMax);
  ReadChildFloat(element, "BulletTimeForcedExtraDuration", BulletTimeForcedExtraDuration);
  ReadChildFloat(element, "BulletTimeGlobalCooldown", BulletTimeGlobalCooldown);
  ReadChildFloat(element, "HatPickupCameraLingerTime", HatPickupCameraLingerTime);
  // The GrayedOut, Minimap and Difficulty settings are attributes again, so writing them as child
  // elements in the XML would not reach these fields.
  ReadAttributeFloat(element.child("GrayedOut"), "AmountNoActions", GrayedOutAmountNoActions);
  ReadAttributeFloat(element.child("GrayedOut"), "AmountIgnored", GrayedOutAmountIgnored);
  ReadAttributeFloat(element.child("GrayedOut"), "FadeSpeed", GrayedOutFadeSpeed);
  ReadAttributeColor4(element.child("Minimap"), "FowColor", MinimapFowColor);
  ReadAttributeName(element.child("Difficulty"), "DefaultVal", DefaultDifficulty);
  ReadChildInt(element, "InventoryStartSize", InventoryStartSize);
  ReadChildBool(element, "ShowMeleeMarkerOnRunDistance", ShowMeleeMarkerOnRunDistance);
}

// Looks the entry up on every call and keeps no copy here. By its catalogue line, the entry is the
// Settings element in constants.xml whose Name is "default".
const Constants& Constants::GetDefault() { return TableOf<Constants>().Get("default"); }

}  // namespace qrn
