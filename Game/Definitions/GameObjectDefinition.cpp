/*
 * Builds a game object definition from its XML element. Plain values go through the kFields table,
 * which pairs a child or attribute with a member and, for some integers, a keyword parser. Read
 * then handles by hand what a table cannot express: hit points, maps, sets, attachments, child
 * objects and event triggers. Members may already hold values from an earlier read, so each
 * collection has its own rule for whether new entries are added to the old ones or replace them.
 */
#include "Game/Definitions/GameObjectDefinition.h"

#include <algorithm>
#include <cstring>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(GameObjectDefinition)

namespace {

// The numbers repeat the SmartObjectType enum by hand, so a new kind must be added in both places.
// The words are case-sensitive, and a word that is not listed reads as 0, SmartObjectType_None.
const KeywordValue kSmartObjectTypes[] = {
    {"Cover", 1}, {"CoverSingle", 2}, {"CoverPopup", 3}, {"Door", 4}, {"Loot", 5},
    {"Shop", 6}, {"SpawnPoint", 7}, {"ShieldGenerator", 8}, {"Zone", 9}, {"Turret", 10},
};

// Values are bits that can be combined. "cover" is 192, the union of cover_soft 64 and cover_hard
// 128, so "cover" and "cover_soft;cover_hard" read the same.
const KeywordValue kCollisionTypes[] = {
    {"none", 0}, {"actor", 1}, {"hanging", 2}, {"door", 4}, {"ladder", 8}, {"interaction", 16},
    {"background_object", 32}, {"cover_soft", 64}, {"cover_hard", 128}, {"cover", 192}, {"debris", 512},
    {"interior", 1024}, {"interactable", 2048}, {"flammable", 4096}, {"hat", 0x10000}, {"shield", 0x20000},
};

// Bits as well: "talk|use" gives 3. "none" adds nothing, so "none;use" is still 2.
const KeywordValue kInteractionTriggers[] = {{"none", 0}, {"talk", 1}, {"use", 2}, {"damage", 4}, {"auto", 8}};

// Consecutive numbers, not bits, so exactly one word is expected; a text such as "door;loot"
// matches no entry and gives 0.
const KeywordValue kInteractionFunctions[] = {
    {"none", 0}, {"generic", 1}, {"button", 2}, {"cover", 3}, {"door", 4},
    {"turret", 5}, {"console_map", 6}, {"loot", 7}, {"loot_hat", 8}, {"shop", 9},
};

// In this table and the two below, value 0 is also what an unknown word gives, so a misspelled
// mode reads as "disable", "rotate" or "off".
const KeywordValue kBulletTimeModes[] = {{"disable", 0}, {"chance", 1}, {"prefer", 2}, {"force", 3}};
const KeywordValue kDirectionModes[] = {{"rotate", 0}, {"flip_x", 1}};
const KeywordValue kEntranceFacings[] = {{"off", 0}, {"front_facing", 1}, {"back_facing", 2}};

using G = GameObjectDefinition;

// Plain fields in reading order; lists, maps and triggers are read by hand below.
const DefinitionField<G> kFields[] = {
    {"SpecialType", nullptr, &G::SpecialType, ParseSmartObjectType},
    {"Faction", nullptr, &G::Faction},
    {"Interactable", "Area", &G::Area},
    {"Interactable", "InLadders", &G::InLadders},
    {"Interactable", "Priority", &G::Priority},
    {"Interactable", "DisabledRemovesCollision", &G::DisabledRemovesCollision},
    {"Interactable", "OneShot", &G::OneShot},
    {"Interactable", "OnAlarm", &G::OnAlarm},
    {"Interactable", "AlwaysGlow", &G::AlwaysGlow},
    {"Interactable", "GlowWhenNear", &G::GlowWhenNear},
    {"Interactable", "GlowEffect", &G::GlowEffect},
    {"Interactable", "DisplayName", &G::DisplayName},
    {"Interactable", "Active", &G::Active},
    {"Interactable", "RequireCenterOverlap", &G::RequireCenterOverlap},
    {"Interactable", "GlowOffset", &G::GlowOffset},
    {"Interactable", "Type", &G::InteractionType, ParseInteractionTriggers},
    {"Interactable", "Function", &G::InteractionFunction, ParseInteractionFunction},
    {"PointerOffset", nullptr, &G::PointerOffset},
    {"CollisionBox", nullptr, &G::CollisionBox},
    {"FixtureBoundsMargin", nullptr, &G::FixtureBoundsMargin},
    {"SplatTileOffset", nullptr, &G::SplatTileOffset},
    {"ArmorType", nullptr, &G::ArmorType},
    {"ArmorType", "ChangeOnActivate", &G::ArmorChangeOnActivate},
    {"HitPointsMin", nullptr, &G::HitPointsMin},
    {"ExpReward", nullptr, &G::ExpReward},
    {"KillSequence", "Music", &G::KillMusic},
    {"KillSequence", "Banner", &G::KillBanner},
    {"KillSequence", "BannerHeader", &G::KillBannerHeader},
    {"KillSequence", "BannerText", &G::KillBannerText},
    {"MapIcon", nullptr, &G::MapIcon},
    {"MapIcon", "Disabled", &G::MapIconDisabled},
    {"MapIcon", "HideWhenActive", &G::MapIconHideWhenActive},
    {"MapIcon", "HideWhenDisabled", &G::MapIconHideWhenDisabled},
    {"MapIcon", "Static", &G::MapIconStatic},
    {"MapIcon", "CenterIcon", &G::MapIconCenter},
    {"MapIcon", "AnchorIcon", &G::MapIconAnchor},
    {"MapIcon", "Rotate", &G::MapIconRotate},
    {"DirectTowardEntrance", nullptr, &G::DirectTowardEntrance, ParseEntranceFacing},
    {"CanDebugSpawn", nullptr, &G::CanDebugSpawn},
    {"IsFlying", nullptr, &G::IsFlying},
    {"SpawnGroup", nullptr, &G::SpawnGroup},
    {"SpawnWidth", nullptr, &G::SpawnWidth},
    {"SpawnMinDepth", nullptr, &G::SpawnMinDepth},
    {"RemoveFlying", nullptr, &G::RemoveFlying},
    {"RemoveBlocked", nullptr, &G::RemoveBlocked},
    {"RemoveUnattached", nullptr, &G::RemoveUnattached},
    {"CanBeObjectiveTarget", nullptr, &G::CanBeObjectiveTarget},
    {"CanBeFlanked", nullptr, &G::CanBeFlanked},
    {"CanTriggerKiller", nullptr, &G::CanTriggerKiller},
    {"LootDefinition", nullptr, &G::LootDefinition},
    {"Pickup", "Table", &G::PickupTable},
    {"Pickup", "Count", &G::PickupCount},
    {"ObjectiveGroup", nullptr, &G::ObjectiveGroup},
    {"SpawnOnDestruction", nullptr, &G::SpawnOnDestruction},
    {"SpawnOnDestructionDir", nullptr, &G::SpawnOnDestructionDir},
    {"HitEffect", nullptr, &G::HitEffect},
    {"DeathEffect", nullptr, &G::DeathEffect},
    {"HurtSound", nullptr, &G::HurtSound},
    {"DeathSound", nullptr, &G::DeathSound},
    {"ActivateSound", nullptr, &G::ActivateSound},
    {"DeactivateSound", nullptr, &G::DeactivateSound},
    {"EnableSound", nullptr, &G::EnableSound},
    {"DisableSound", nullptr, &G::DisableSound},
    {"Material", nullptr, &G::Material},
    {"HealthTexture", "Empty", &G::HealthTextureEmpty},
    {"HealthTexture", "Damaged", &G::HealthTextureDamaged},
    {"HealthTexture", "Filled", &G::HealthTextureFilled},
    {"HealthTexture", "Offset", &G::HealthTextureOffset},
    {"FocusCameraOnHitPriority", nullptr, &G::FocusCameraOnHitPriority},
    {"ShowDamageOnHit", nullptr, &G::ShowDamageOnHit},
    {"ShowDamageAtPosition", nullptr, &G::ShowDamageAtPosition},
    {"ShowHealthAlways", nullptr, &G::ShowHealthAlways},
    {"CreateDebrisOnDeath", nullptr, &G::CreateDebrisOnDeath},
    {"IsLootCollected", nullptr, &G::IsLootCollected},
    {"StoreEditorName", nullptr, &G::StoreEditorName},
    {"CanHideQuestPointer", nullptr, &G::CanHideQuestPointer},
    {"CanBeDirectKilled", nullptr, &G::CanBeDirectKilled},
    {"TapToActivateAttack", nullptr, &G::TapToActivateAttack},
    {"DeathBulletTime", nullptr, &G::DeathBulletTime, ParseBulletTimeMode},
    {"BonusBulletTime", nullptr, &G::BonusBulletTime},
    {"MinFlyHeight", nullptr, &G::MinFlyHeight},
    {"DirectionMode", nullptr, &G::DirectionMode, ParseDirectionMode},
    {"CollisionType", nullptr, &G::CollisionType, ParseCollisionType},
    {"TileAnchor", nullptr, &G::TileAnchor},
    {"ConstantSound", nullptr, &G::ConstantSound},
    {"ConstantSound", "Volume", &G::ConstantSoundVolume},
    {"ConstantSound", "Range", &G::ConstantSoundRange},
    {"TurnsAlive", nullptr, &G::TurnsAlive},
    {"Fade", "Time", &G::FadeTime},
    {"Fade", "Delay", &G::FadeDelay},
    {"FadeoutTime", nullptr, &G::FadeoutTime},
    {"SpawnCost", nullptr, &G::SpawnCost},
    {"ShakeOnDamage", "Amplitude", &G::ShakeAmplitude},
    {"ShakeOnDamage", "Duration", &G::ShakeDuration},
    {"SpawnPointHoldTime", nullptr, &G::SpawnPointHoldTime},
    {"SpawnPointHoldTimePost", nullptr, &G::SpawnPointHoldTimePost},
    {"Trap", "Projectile", &G::TrapProjectile},
    {"Trap", "UpdateRoundDelay", &G::TrapUpdateRoundDelay},
    {"Trap", "UpdateRoundStart", &G::TrapUpdateRoundStart},
    {"Trap", "FocusRange", &G::TrapFocusRange},
    {"Range", nullptr, &G::Range},
};

// Appends to the list and leaves clearing to the caller, because callers differ in whether earlier
// events should survive. Document order is kept.
void ReadEventList(const pugi::xml_node& container, std::vector<EventAction>& events)
{
    for (pugi::xml_node action : container.children()) {
        // Comments and text between the actions are child nodes too; passing one on would fail as
        // an unknown event type.
        if (action.type() != pugi::node_element)
            continue;
        events.emplace_back();
        // The action is filled in place, so the reference must not be kept: the next emplace_back
        // may move the elements. If parsing throws, the partly filled action stays in the list.
        ParseEventAction(events.back(), action);
    }
}

void ReadHitPoints(const pugi::xml_node& element, GameObjectDefinition& definition)
{
    pugi::xml_node hitPoints = element.child("HitPoints");
    if (!hitPoints)
        return;
    // Cleared for both forms, so a single value is not left beside an inherited list. "120" sets
    // HitPoints and leaves the list empty; "100;150;200" fills the list with three values and
    // leaves HitPoints as it was. Without a HitPoints child, neither changes.
    definition.HitPointsList.clear();
    const char* text = hitPoints.child_value();
    // A single value sets the hit points; a ';' list gives one value per difficulty.
    if (!std::strchr(text, ';'))
        ConvertFieldText(text, definition.HitPoints);
    else
        ReadIntegerList(text, definition.HitPointsList);
}

} // namespace

// Single-word vocabularies use ParseKeyword, which does not trim, so "Cover " with a trailing
// space gives 0. The flag sets below use ParseFlagWords, which drops spaces and tabs around each
// word.
int32_t ParseSmartObjectType(const char* text) { return ParseKeyword(text, kSmartObjectTypes); }
int32_t ParseCollisionType(const char* text) { return ParseFlagWords(text, kCollisionTypes); }
int32_t ParseInteractionTriggers(const char* text) { return ParseFlagWords(text, kInteractionTriggers); }
int32_t ParseInteractionFunction(const char* text) { return ParseKeyword(text, kInteractionFunctions); }
int32_t ParseBulletTimeMode(const char* text) { return ParseKeyword(text, kBulletTimeModes); }
int32_t ParseDirectionMode(const char* text) { return ParseKeyword(text, kDirectionModes); }
int32_t ParseEntranceFacing(const char* text) { return ParseKeyword(text, kEntranceFacings); }

// Sets the default glow, which stays unless an Interactable element carries a GlowEffect
// attribute.
GameObjectDefinition::GameObjectDefinition()
    : GlowEffect(mapped_const_string_ref::Intern("upgrade_glow"))
{
    DebrisReplacements.rehash(11);
    ImmuneTo.rehash(11);
}

void GameObjectDefinition::Read(pugi::xml_node element)
{
    // The type is named explicitly because a template argument cannot be deduced from an array
    // passed as a span. Fields whose source is absent keep their current value, which is what lets
    // an element give just its differences.
    ReadFields<GameObjectDefinition>(element, *this, kFields);
    ReadHitPoints(element, *this);

    if (pugi::xml_node replacements = element.child("DebrisReplacements")) {
        if (!InheritsList(replacements))
            DebrisReplacements.clear();
        for (pugi::xml_node replacement : replacements.children("DebrisReplacement")) {
            const char* bodyPart = replacement.attribute("BodyPart").value();
            // A missing BodyPart attribute also reads as "", so such entries are skipped.
            // Assigning by key means a later entry for the same body part overrides an earlier or
            // inherited one.
            if (*bodyPart)
                DebrisReplacements[mapped_const_string_ref::Intern(bodyPart)] =
                    mapped_const_string_ref::Intern(replacement.child_value());
        }
    }

    // Called without a presence check, so VisualInfo::Read is handed a null node when there is no
    // Visuals child.
    VisualInfo::Read(element.child("Visuals"), Visuals);

    if (pugi::xml_node modifier = element.child("Modifier")) {
        // The Inherit attribute is looked up on Modifier itself, not on the ImmuneTo entries, so a
        // false value drops all earlier immunities before the new ones are added.
        if (!InheritsList(modifier))
            ImmuneTo.clear();
        for (pugi::xml_node immune : modifier.children("ImmuneTo"))
            ImmuneTo.insert(immune.child_value());
    }

    // Attachments have no Inherit switch: each one found is added after those already present, so
    // reading a second element into the same object extends the list.
    for (pugi::xml_node attachmentElement : element.children("Attachment")) {
        AttachmentInfo& attachment = Attachments.emplace_back();
        // Kind is fixed here and cannot be set from the XML.
        attachment.Kind = 2;
        // A null child name makes ReadField look at the attachment element's own attributes.
        // Absent ones leave the defaults of AttachmentInfo.
        ReadField(attachmentElement, nullptr, "Name", attachment.Name);
        ReadField(attachmentElement, nullptr, "Bone", attachment.Bone);
        ReadField(attachmentElement, nullptr, "DrawBehindPart", attachment.DrawBehindPart);
        attachment.Content = mapped_const_string_ref::Intern(attachmentElement.child_value());
        ReadField(attachmentElement, nullptr, "Depth", attachment.Depth);
    }

    // Child objects are likewise only ever added, with no check for duplicates and no way to drop
    // earlier ones from the XML.
    for (pugi::xml_node childElement : element.children("ChildObject")) {
        ChildObjectInfo& child = ChildObjects.emplace_back();
        ReadField(childElement, nullptr, "Definition", child.Definition);
        ReadField(childElement, nullptr, "Bone", child.Bone);
        ReadField(childElement, nullptr, "SpawnAtStart", child.SpawnAtStart);
    }

    if (pugi::xml_node triggers = element.child("HitpointTriggers")) {
        // Inherited triggers stay by default, and they take part in the sort below together with
        // the new ones.
        if (!InheritsList(triggers))
            HitpointTriggers.clear();
        for (pugi::xml_node triggerElement : triggers.children("Trigger")) {
            HitpointTrigger& trigger = HitpointTriggers.emplace_back();
            ReadField(triggerElement, nullptr, "Health", trigger.Health);
            // Events belongs to the trigger just created, so the actions start from that trigger's
            // own list and never mix with another's.
            ReadEventList(triggerElement, trigger.Events);
        }
        // Orders triggers from highest health to lowest. The sort is stable, so equal thresholds
        // keep reading order, inherited first: an inherited 50 followed by new 75 and 50 becomes
        // 75, inherited 50, new 50.
        std::stable_sort(HitpointTriggers.begin(), HitpointTriggers.end(),
                         [](const HitpointTrigger& a, const HitpointTrigger& b) { return a.Health > b.Health; });
    }

    // Unlike the hitpoint triggers, this list is replaced whole whenever the element is present,
    // and Inherit is not consulted. An empty element therefore removes inherited events, while
    // leaving the element out keeps them.
    if (pugi::xml_node alert = element.child("OnAlertTriggers")) {
        OnAlertTriggers.clear();
        ReadEventList(alert, OnAlertTriggers);
    }
    // Follows the same replace-whole rule as the alert events.
    if (pugi::xml_node death = element.child("OnDeathTriggers")) {
        OnDeathTriggers.clear();
        ReadEventList(death, OnDeathTriggers);
    }
}

} // namespace qrn
