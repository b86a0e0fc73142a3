/*
 * Fills a game object definition from its XML element and checks its loot reference afterwards.
 * Plain values go through a table of field rows, while hit points, visuals, attachments, child
 * objects and triggers are read by hand because each has its own rule for replacing, appending or
 * sorting. Reading works on top of the values the object already holds, so those rules decide what
 * survives from earlier data. Resolve is a separate, later step, since it needs the loot table to
 * be filled.
 */
#include "Game/Definitions/Battle/GameObjectDefinition.h"

#include <algorithm>
#include <cstring>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/Hash.h"
#include "Game/Definitions/Items/LootDefinition.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(GameObjectDefinition)

namespace {

using G = GameObjectDefinition;

// Fields in reading order; hit points, visuals, attachments and triggers are read below.
const FieldRow<G> kFields[] = {
    Field<&G::SpecialType>("SpecialType"),
    Field<&G::Faction>("Faction"),
    Field<&G::Area>("Interactable", "Area"),
    Field<&G::InLadders>("Interactable", "InLadders"),
    Field<&G::Priority>("Interactable", "Priority"),
    Field<&G::DisabledRemovesCollision>("Interactable", "DisabledRemovesCollision"),
    Field<&G::OneShot>("Interactable", "OneShot"),
    Field<&G::OnAlarm>("Interactable", "OnAlarm"),
    Field<&G::AlwaysGlow>("Interactable", "AlwaysGlow"),
    Field<&G::GlowWhenNear>("Interactable", "GlowWhenNear"),
    Field<&G::GlowEffect>("Interactable", "GlowEffect"),
    Field<&G::DisplayName>("Interactable", "DisplayName"),
    Field<&G::Active>("Interactable", "Active"),
    Field<&G::RequireCenterOverlap>("Interactable", "RequireCenterOverlap"),
    Field<&G::GlowOffset>("Interactable", "GlowOffset"),
    Field<&G::InteractionType>("Interactable", "Type"),
    Field<&G::InteractionFunction>("Interactable", "Function"),
    Field<&G::PointerOffset>("PointerOffset"),
    Field<&G::CollisionBox>("CollisionBox"),
    Field<&G::FixtureBoundsMargin>("FixtureBoundsMargin"),
    Field<&G::SplatTileOffset>("SplatTileOffset"),
    Field<&G::ArmorType>("ArmorType"),
    Field<&G::ArmorChangeOnActivate>("ArmorType", "ChangeOnActivate"),
    Field<&G::HitPointsMin>("HitPointsMin"),
    Field<&G::ExpReward>("ExpReward"),
    Field<&G::KillMusic>("KillSequence", "Music"),
    Field<&G::KillBanner>("KillSequence", "Banner"),
    Field<&G::KillBannerHeader>("KillSequence", "BannerHeader"),
    Field<&G::KillBannerText>("KillSequence", "BannerText"),
    Field<&G::MapIcon>("MapIcon"),
    Field<&G::MapIconDisabled>("MapIcon", "Disabled"),
    Field<&G::MapIconHideWhenActive>("MapIcon", "HideWhenActive"),
    Field<&G::MapIconHideWhenDisabled>("MapIcon", "HideWhenDisabled"),
    Field<&G::MapIconStatic>("MapIcon", "Static"),
    Field<&G::MapIconCenter>("MapIcon", "CenterIcon"),
    Field<&G::MapIconAnchor>("MapIcon", "AnchorIcon"),
    Field<&G::MapIconRotate>("MapIcon", "Rotate"),
    Field<&G::DirectTowardEntrance>("DirectTowardEntrance"),
    Field<&G::CanDebugSpawn>("CanDebugSpawn"),
    Field<&G::IsFlying>("IsFlying"),
    Field<&G::SpawnGroup>("SpawnGroup"),
    Field<&G::SpawnWidth>("SpawnWidth"),
    Field<&G::SpawnMinDepth>("SpawnMinDepth"),
    Field<&G::RemoveFlying>("RemoveFlying"),
    Field<&G::RemoveBlocked>("RemoveBlocked"),
    Field<&G::RemoveUnattached>("RemoveUnattached"),
    Field<&G::CanBeObjectiveTarget>("CanBeObjectiveTarget"),
    Field<&G::CanBeFlanked>("CanBeFlanked"),
    Field<&G::CanTriggerKiller>("CanTriggerKiller"),
    Field<&G::LootDefinition>("LootDefinition"),
    Field<&G::PickupTable>("Pickup", "Table"),
    Field<&G::PickupCount>("Pickup", "Count"),
    Field<&G::ObjectiveGroup>("ObjectiveGroup"),
    Field<&G::SpawnOnDestruction>("SpawnOnDestruction"),
    Field<&G::SpawnOnDestructionDir>("SpawnOnDestructionDir"),
    Field<&G::HitEffect>("HitEffect"),
    Field<&G::DeathEffect>("DeathEffect"),
    Field<&G::HurtSound>("HurtSound"),
    Field<&G::DeathSound>("DeathSound"),
    Field<&G::ActivateSound>("ActivateSound"),
    Field<&G::DeactivateSound>("DeactivateSound"),
    Field<&G::EnableSound>("EnableSound"),
    Field<&G::DisableSound>("DisableSound"),
    Field<&G::Material>("Material"),
    Field<&G::HealthTextureEmpty>("HealthTexture", "Empty"),
    Field<&G::HealthTextureDamaged>("HealthTexture", "Damaged"),
    Field<&G::HealthTextureFilled>("HealthTexture", "Filled"),
    Field<&G::HealthTextureOffset>("HealthTexture", "Offset"),
    Field<&G::FocusCameraOnHitPriority>("FocusCameraOnHitPriority"),
    Field<&G::ShowDamageOnHit>("ShowDamageOnHit"),
    Field<&G::ShowDamageAtPosition>("ShowDamageAtPosition"),
    Field<&G::ShowHealthAlways>("ShowHealthAlways"),
    Field<&G::CreateDebrisOnDeath>("CreateDebrisOnDeath"),
    Field<&G::IsLootCollected>("IsLootCollected"),
    Field<&G::StoreEditorName>("StoreEditorName"),
    Field<&G::CanHideQuestPointer>("CanHideQuestPointer"),
    Field<&G::CanBeDirectKilled>("CanBeDirectKilled"),
    Field<&G::TapToActivateAttack>("TapToActivateAttack"),
    Field<&G::DeathBulletTime>("DeathBulletTime"),
    Field<&G::BonusBulletTime>("BonusBulletTime"),
    Field<&G::MinFlyHeight>("MinFlyHeight"),
    Field<&G::DirectionMode>("DirectionMode"),
    Field<&G::CollisionType>("CollisionType"),
    Field<&G::TileAnchor>("TileAnchor"),
    Field<&G::ConstantSound>("ConstantSound"),
    Field<&G::ConstantSoundVolume>("ConstantSound", "Volume"),
    Field<&G::ConstantSoundRange>("ConstantSound", "Range"),
    Field<&G::TurnsAlive>("TurnsAlive"),
    Field<&G::FadeTime>("Fade", "Time"),
    Field<&G::FadeDelay>("Fade", "Delay"),
    Field<&G::FadeoutTime>("FadeoutTime"),
    Field<&G::SpawnCost>("SpawnCost"),
    Field<&G::ShakeAmplitude>("ShakeOnDamage", "Amplitude"),
    Field<&G::ShakeDuration>("ShakeOnDamage", "Duration"),
    Field<&G::SpawnPointHoldTime>("SpawnPointHoldTime"),
    Field<&G::SpawnPointHoldTimePost>("SpawnPointHoldTimePost"),
    Field<&G::TrapProjectile>("Trap", "Projectile"),
    Field<&G::TrapUpdateRoundDelay>("Trap", "UpdateRoundDelay"),
    Field<&G::TrapUpdateRoundStart>("Trap", "UpdateRoundStart"),
    Field<&G::TrapFocusRange>("Trap", "FocusRange"),
    Field<&G::Range>("Range"),
    Map<&G::DebrisReplacements>("DebrisReplacements", "DebrisReplacement", "BodyPart"),
    List<&G::ImmuneTo>("Modifier", "ImmuneTo"),
};

// A null first argument means the value sits on the Attachment element itself, as the attribute
// named second. The Content row names neither a child nor an attribute, so it takes the element's
// own text. Kind has no row and must be set by the caller.
const FieldRow<AttachmentInfo> kAttachmentFields[] = {
    Field<&AttachmentInfo::Name>(nullptr, "Name"),
    Field<&AttachmentInfo::Bone>(nullptr, "Bone"),
    Field<&AttachmentInfo::DrawBehindPart>(nullptr, "DrawBehindPart"),
    Field<&AttachmentInfo::Content>(nullptr),
    Field<&AttachmentInfo::Depth>(nullptr, "Depth"),
};

// All three values are attributes of the ChildObject element; leaving out SpawnAtStart keeps its
// default of true.
const FieldRow<ChildObjectInfo> kChildObjectFields[] = {
    Field<&ChildObjectInfo::Definition>(nullptr, "Definition"),
    Field<&ChildObjectInfo::Bone>(nullptr, "Bone"),
    Field<&ChildObjectInfo::SpawnAtStart>(nullptr, "SpawnAtStart"),
};

// Appends one event per child element, in document order. It does not clear the list, so callers
// that want to replace earlier events must clear it first.
void ReadEventList(const pugi::xml_node& container, std::vector<EventAction>& events)
{
    for (pugi::xml_node action : container.children()) {
        // In pugixml the children of a node can include text and comments as well as elements.
        // Without this test such a node would add an event of its own.
        if (action.type() != pugi::node_element)
            continue;
        events.emplace_back();
        ParseEventAction(events.back(), action);
    }
}

// Reads hit points in one of two forms. "5" sets HitPoints to 5 and leaves the list empty, while
// "4;6;8" fills the list with 4, 6 and 8 and leaves HitPoints as it was. Without a HitPoints
// element both keep their earlier values.
void ReadHitPoints(const pugi::xml_node& element, GameObjectDefinition& definition)
{
    pugi::xml_node hitPoints = element.child("HitPoints");
    if (!hitPoints)
        return;
    // Cleared for both forms, so that a single value also overrides a list set earlier; otherwise
    // the old list would remain beside the new value.
    definition.HitPointsList.clear();
    // pugixml returns an empty string rather than null when the element has no text, so the search
    // for ';' has a valid string to work on.
    const char* text = hitPoints.child_value();
    // A single value sets the hit points; a ';' list gives one value per difficulty.
    if (!std::strchr(text, ';'))
        ConvertFieldText(text, definition.HitPoints);
    else
        ReadIntegerList(text, definition.HitPointsList);
}

} // namespace

SmartObjectType ParseSmartObjectType(const char* text)
{
    return ParseWord<SmartObjectType>(text);
}

GameObjectDefinition::GameObjectDefinition() : GlowEffect(mapped_const_string_ref::Intern("upgrade_glow"))
{
    // These calls set up buckets and add no entries; both containers are still empty afterwards.
    DebrisReplacements.rehash(kInitialHashBuckets);
    ImmuneTo.rehash(kInitialHashBuckets);
}

// Runs the base step first, then looks up the loot name. Abstract definitions and those without a
// loot name are skipped. The loot table must be loaded by now, or valid names would be reported as
// unknown.
void GameObjectDefinition::Resolve()
{
    DefinitionBase::Resolve();
    // The member LootDefinition hides the type of the same name inside this class, so the type
    // needs the qrn:: prefix.
    if (!Abstract && !LootDefinition.empty() && !TableOf<qrn::LootDefinition>().Contains(LootDefinition.c_str()))
        WarnContent("LootDefinition '" + LootDefinition.str() + "' names no Loot definition");
}

// Lays one XML element over the current values. Attachments and child objects are appended to what
// is there, hit point triggers are replaced unless the element asks to inherit, and alert and
// death triggers are replaced whenever their element is present. Reading the same element twice
// would therefore double the attachments and child objects.
void GameObjectDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    ReadHitPoints(element, *this);
    VisualInfo::Read(element.child("Visuals"), Visuals);

    for (pugi::xml_node attachmentElement : element.children("Attachment")) {
        AttachmentInfo& attachment = Attachments.emplace_back();
        // Marks the entry as coming from the definition, which sets it apart from the weapon and
        // hat kinds; it would otherwise stay None.
        attachment.Kind = AttachmentKind::Definition;
        ReadFields(attachmentElement, attachment, kAttachmentFields);
    }

    for (pugi::xml_node childElement : element.children("ChildObject"))
        ReadFields(childElement, ChildObjects.emplace_back(), kChildObjectFields);

    if (pugi::xml_node triggers = element.child("HitpointTriggers")) {
        // With inheritance the earlier triggers stay and the new ones join them. Without it, even
        // an element with no Trigger children empties the list.
        if (!InheritsList(triggers))
            HitpointTriggers.clear();
        for (pugi::xml_node triggerElement : triggers.children("Trigger")) {
            HitpointTrigger& trigger = HitpointTriggers.emplace_back();
            ReadField(triggerElement, nullptr, "Health", trigger.Health);
            ReadEventList(triggerElement, trigger.Events);
        }
        // Sorts the whole list after reading, because inherited and new triggers may interleave:
        // 0.25, 0.75, 0.5 becomes 0.75, 0.5, 0.25. The sort is stable, so triggers with equal
        // Health keep their reading order, inherited ones first.
        std::stable_sort(HitpointTriggers.begin(), HitpointTriggers.end(),
                         [](const HitpointTrigger& a, const HitpointTrigger& b) { return a.Health > b.Health; });
    }

    // An empty element is a way to remove earlier alert events, whereas a missing element keeps
    // them. Unlike the hit point triggers, this list has no inherit option.
    if (pugi::xml_node alert = element.child("OnAlertTriggers")) {
        OnAlertTriggers.clear();
        ReadEventList(alert, OnAlertTriggers);
    }
    // Follows the same rule as the alert events: present replaces, absent keeps.
    if (pugi::xml_node death = element.child("OnDeathTriggers")) {
        OnDeathTriggers.clear();
        ReadEventList(death, OnDeathTriggers);
    }
}

} // namespace qrn
