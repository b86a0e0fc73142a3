/*
 * Fills the game-wide tuning values from one XML element and hands out the entry named "default".
 * A field table ties child elements, and attributes of grouping children such as Music or Camera,
 * to members, and ReadFields applies it. The space camera's zoom limits are read separately
 * because one element supplies two members. Whatever the element omits keeps the value already in
 * the record, which for a new record is the header's initialiser. GetDefault goes through the
 * definition table, so it depends on the definitions having been read.
 */
#include "Game/Definitions/Base/Constants.h"

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(Constants)

namespace {

using C = Constants;

// A row with one name reads a child element; a row with two reads the attribute named second from
// the child named first, so the Music rows share one Music element. XML names can differ from the
// members: DefaultDifficulty comes from DefaultVal on Difficulty. Changing a string here changes
// the file format, and a new member without a row keeps its initialiser. SpaceCameraMinZoom and
// SpaceCameraMaxZoom have no row because Read handles them.
const FieldRow<C> kFields[] = {
    Field<&C::PlayerFaction>("PlayerFaction"),
    Field<&C::OutsetStart>("Outset", "Start"),
    Field<&C::OutsetSkipTutorial>("Outset", "SkipTutorial"),
    Field<&C::ItemSellValue>("ItemSellValue"),
    Field<&C::RareItemSellValue>("RareItemSellValue"),
    Field<&C::Captain>("Captain"),
    Field<&C::SpaceShip>("SpaceShip"),
    Field<&C::PlayerShipPatchset>("PlayerShip", "Patchset"),
    Field<&C::PlayerShipPatch>("PlayerShip", "Patch"),
    Field<&C::PlayerShipHull>("PlayerShip", "Hull"),
    Field<&C::EvacShipPatchset>("EvacShip", "Patchset"),
    Field<&C::EvacShipPatch>("EvacShip", "Patch"),
    Field<&C::EvacShipHull>("EvacShip", "Hull"),
    Field<&C::MusicMainMenu>("Music", "MainMenu"),
    Field<&C::MusicCredits>("Music", "Credits"),
    Field<&C::MusicLoadout>("Music", "Loadout"),
    Field<&C::MusicMissionVictory>("Music", "MissionVictory"),
    Field<&C::ConversationFactor>("Music", "ConversationFactor"),
    Field<&C::ConversationFadeTime>("Music", "ConversationFadeTime"),
    Field<&C::ConversationFadeDelay>("Music", "ConversationFadeDelay"),
    Field<&C::FadeIn>("Music", "FadeIn"),
    Field<&C::FadeOut>("Music", "FadeOut"),
    Field<&C::CombatIntroFade>("Music", "CombatIntroFade"),
    Field<&C::CombatOutroFade>("Music", "CombatOutroFade"),
    Field<&C::CombatOutroDelay>("Music", "CombatOutroDelay"),
    Field<&C::OverrideFadeIn>("Music", "OverrideFadeIn"),
    Field<&C::OverrideFadeOut>("Music", "OverrideFadeOut"),
    Field<&C::OverrideConversationFactor>("Music", "OverrideConversationFactor"),
    Field<&C::ConstantSoundsSpaceFactor>("ConstantSoundsSpaceFactor"),
    Field<&C::SpaceCameraSpeed>("SpaceCameraSpeed"),
    Field<&C::CameraDamping>("Camera", "Damping"),
    Field<&C::CameraDampingRoaming>("Camera", "DampingRoaming"),
    Field<&C::CameraHeightOffset>("Camera", "HeightOffset"),
    Field<&C::CameraHeightOffsetRoaming>("Camera", "HeightOffsetRoaming"),
    Field<&C::TileChangeSpeedMultiplier>("Camera", "TileChangeSpeedMultiplier"),
    Field<&C::WaitBetweenRounds>("WaitBetweenRounds"),
    Field<&C::WaitBetweenFactions>("WaitBetweenFactions"),
    Field<&C::ConversationCameraTimeMin>("ConversationCameraTimeMin"),
    Field<&C::ConversationCameraTimeMax>("ConversationCameraTimeMax"),
    Field<&C::ConversationCameraDistanceMin>("ConversationCameraDistanceMin"),
    Field<&C::ConversationCameraDistanceMax>("ConversationCameraDistanceMax"),
    Field<&C::IntroCameraEnemySpeed>("IntroCameraEnemySpeed"),
    Field<&C::IntroCameraReinforcementsSpeed>("IntroCameraReinforcementsSpeed"),
    Field<&C::IntroCameraLingerTime>("IntroCameraLingerTime"),
    Field<&C::IntroCameraLingerTimeFinal>("IntroCameraLingerTimeFinal"),
    Field<&C::ProjectileCameraLingerTime>("ProjectileCameraLingerTime"),
    Field<&C::CameraLingerTimeHurt>("CameraLingerTimeHurt"),
    Field<&C::CameraLingerTimeKill>("CameraLingerTimeKill"),
    Field<&C::ActorEffectCameraSpeed>("ActorEffectCameraSpeed"),
    Field<&C::ActorEffectCameraLingerTime>("ActorEffectCameraLingerTime"),
    Field<&C::VictoryCameraApproachTime>("VictoryCameraApproachTime"),
    Field<&C::VictoryCameraZoom>("VictoryCameraZoom"),
    Field<&C::VictoryMusicTime>("VictoryMusicTime"),
    Field<&C::VictoryBannerTime>("VictoryBannerTime"),
    Field<&C::VictoryFanfareTime>("VictoryFanfareTime"),
    Field<&C::VictoryCompleteTime>("VictoryCompleteTime"),
    Field<&C::TeleportCameraSpeed>("TeleportCameraSpeed"),
    Field<&C::TeleportCameraLingerTime>("TeleportCameraLingerTime"),
    Field<&C::TrapCameraSpeed>("TrapCameraSpeed"),
    Field<&C::TrapCameraTriggerTime>("TrapCameraTriggerTime"),
    Field<&C::TrapCameraLingerTime>("TrapCameraLingerTime"),
    Field<&C::BulletTimeTimeFactor>("BulletTimeTimeFactor"),
    Field<&C::BulletTimeForcedTimeFactor>("BulletTimeForcedTimeFactor"),
    Field<&C::BulletTimeKillshotChance>("BulletTimeKillshotChance"),
    Field<&C::BulletTimeDurationMin>("BulletTimeDurationMin"),
    Field<&C::BulletTimeDurationMax>("BulletTimeDurationMax"),
    Field<&C::BulletTimeForcedExtraDuration>("BulletTimeForcedExtraDuration"),
    Field<&C::BulletTimeGlobalCooldown>("BulletTimeGlobalCooldown"),
    Field<&C::HatPickupCameraLingerTime>("HatPickupCameraLingerTime"),
    Field<&C::GrayedOutAmountNoActions>("GrayedOut", "AmountNoActions"),
    Field<&C::GrayedOutAmountIgnored>("GrayedOut", "AmountIgnored"),
    Field<&C::GrayedOutFadeSpeed>("GrayedOut", "FadeSpeed"),
    Field<&C::MinimapFowColor>("Minimap", "FowColor"),
    Field<&C::DefaultDifficulty>("Difficulty", "DefaultVal"),
    Field<&C::InventoryStartSize>("InventoryStartSize"),
    Field<&C::ShowMeleeMarkerOnRunDistance>("ShowMeleeMarkerOnRunDistance"),
};

} // namespace

void Constants::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    // Two numbers, minimum and maximum; neither changes without the child.
    fpVector2 zoom{SpaceCameraMinZoom, SpaceCameraMaxZoom};
    // The local starts with the current limits, and the members change only when ReadField reports
    // a value. A child giving 0.5 and 4 sets the minimum to 0.5 and the maximum to 4; without the
    // child a new record stays at 0.8 and 3. The numbers are taken in file order, so the data has
    // to put the minimum first.
    if (ReadField(element, "SpaceCameraMinMaxZoom", nullptr, zoom)) {
        SpaceCameraMinZoom = zoom.x;
        SpaceCameraMaxZoom = zoom.y;
    }
}

const Constants& Constants::GetDefault()
{
    // The lookup is repeated on each call, and the result is a reference to the table's record, so
    // nothing is copied and other entries play no part.
    return TableOf<Constants>().Get("default");
}

} // namespace qrn
