/*
 * Ties each definition class name to its XML file, element names, load group and table accessor in
 * one static array. Reading, binding and registering all work on that same array, so a table bound
 * to a line is seen by everyone who looks at the line afterwards. Registration walks the array
 * once from top to bottom and hands the tables to DefinitionTableBase, passing over lines without
 * an accessor. Lines therefore need their accessor before that walk. Nothing here takes a lock, so
 * binding must not run while another thread reads the catalogue.
 */
#include "Game/Definitions/Catalogue.h"

#include <stdexcept>
#include <string>

#include "Framework/Code/Common/Graphics/AssetSet.h"
#include "Framework/Code/Common/Graphics/FontSetDefinition.h"
#include "Framework/Code/Common/Graphics/TextDefinitions.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/UI/FrameworkConstants.h"
#include "Game/Definitions/DefinitionTables.h"
// A class joins the catalogue by including its header here and naming
// &Table<Class> in its line instead of nullptr.
#include "Game/Definitions/Base/BannerDefinition.h"
#include "Game/Definitions/Base/BarkDefinition.h"
#include "Game/Definitions/Base/BodyPartDefinition.h"
#include "Game/Definitions/Base/BundleDefinition.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/Definitions/Base/DamageTypeDefinition.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Base/EnvironmentDefinition.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Base/TipDefinition.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/GiftDefinition.h"
#include "Game/Definitions/Battle/GroupDefinition.h"
#include "Game/Definitions/Battle/HullDefinition.h"
#include "Game/Definitions/Battle/MaterialDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Battle/RoomTemplate.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Items/PickupDefinition.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/BackdropDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Definitions/Mission/ModalDefinition.h"
#include "Game/Definitions/Mission/OutsetDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/RankingDefinition.h"
#include "Game/Definitions/Mission/SpaceActorDefinition.h"
#include "Game/Definitions/Mission/SpaceCharacterDefinition.h"
#include "Game/Definitions/Mission/SpaceLocationDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Definitions/Mission/TutorialDefinition.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"

namespace qrn {
namespace {

// Gives every class an accessor of the one function type that CatalogueEntry::table can hold. The
// return type has to be the base reference: a pointer to a function returning a derived table
// would not convert, even though the reference itself does.
template <class T>
DefinitionTableBase& Table()
{
    // Runs only when someone calls the accessor. The array below stores just the function's
    // address, together with literals and numbers, so it is ready before any dynamic initialiser
    // runs and does not depend on the order in which tables are constructed.
    return TableOf<T>();
}

// Order is load order within a group: never sort this list.
CatalogueEntry gCatalogue[] = {
    {"ActionDefinition", "Definitions/actions.xml", "ActionDefinitions", "Action", "Name", 3, &Table<ActionDefinition>},
    {"ActorDefinition", "Definitions/actors.xml", "ActorDefinitions", "Actor", "Name", 3, &Table<ActorDefinition>},
    {"AIDefinition", "Definitions/ai.xml", "AIDefinitions", "AI", "Name", 3, &Table<AIDefinition>},
    {"AnimationDefinition", "Definitions/animations.xml", "Animations", "Animation", "Name", 3,
     &Table<AnimationDefinition>},
    {"AnimationMarkerDefinition", "Definitions/frame_markers.xml", "MarkerDefinitions", "MarkerDefinition", "Name", 3,
     &Table<AnimationMarkerDefinition>},
    {"BackdropBodyDefinition", "Definitions/backdrop_bodies.xml", "BackdropBodyDefinitions", "Body", "Name", 2,
     &Table<BackdropBodyDefinition>},
    {"BackdropDefinition", "Definitions/backdrops.xml", "BackdropDefinitions", "Backdrop", "Name", 2,
     &Table<BackdropDefinition>},
    {"BannerDefinition", "Definitions/banners.xml", "Banners", "Banner", "Name", 3, &Table<BannerDefinition>},
    {"BarkDefinition", "Definitions/barks.xml", "BarkDefinitions", "Bark", "Name", 3, &Table<BarkDefinition>},
    {"BodyPartDefinition", "Definitions/bodyparts.xml", "BodyPartDefinitions", "BodyPart", "Name", 3,
     &Table<BodyPartDefinition>},
    {"BundleDefinition", "Definitions/bundle.xml", "BundleDefinitions", "BundleDefinition", "Name", 2,
     &Table<BundleDefinition>},
    {"Constants", "Definitions/constants.xml", "Constants", "Settings", "Name", 2, &Table<Constants>},
    {"ConversationDefinition", "Definitions/conversations.xml", "Conversations", "Conversation", "Name", 3,
     &Table<ConversationDefinition>},
    {"CutsceneDefinition", "Definitions/cutscenes.xml", "CutsceneDefinitions", "CutsceneDefinition", "Name", 1,
     &Table<CutsceneDefinition>},
    {"DamageTypeDefinition", "Definitions/damagetypes.xml", "DamageTypes", "DamageType", "Name", 3,
     &Table<DamageTypeDefinition>},
    {"DifficultyDefinition", "Definitions/difficulties.xml", "Difficulties", "Difficulty", "Name", 2,
     &Table<DifficultyDefinition>},
    {"EffectDefinition", "Definitions/effects.xml", "EffectDefinitions", "Effect", "Name", 2, &Table<EffectDefinition>},
    {"EncounterDefinition", "Definitions/encounters.xml", "EncounterDefinitions", "Encounter", "Name", 2,
     &Table<EncounterDefinition>},
    {"EnvironmentDefinition", "Definitions/environments.xml", "EnvironmentDefinitions", "Environment", "Name", 1,
     &Table<EnvironmentDefinition>},
    {"ExperienceDefinition", "Definitions/experience.xml", "ExperienceDefinitions", "Experience", "Name", 3,
     &Table<ExperienceDefinition>},
    {"FactionDefinition", "Definitions/factions.xml", "FactionDefinitions", "Faction", "Name", 3,
     &Table<FactionDefinition>},
    {"GameObjectDefinition", "Definitions/gameobjects.xml", "GameObjectDefinitions", "GameObject", "Name", 3,
     &Table<GameObjectDefinition>},
    {"GiftDefinition", "Definitions/gifts.xml", "GiftDefinitions", "Gift", "Name", 3, &Table<GiftDefinition>},
    {"GroupDefinition", "Definitions/groups.xml", "GroupDefinitions", "Group", "Name", 3, &Table<GroupDefinition>},
    {"HatDefinition", "Definitions/hats.xml", "HatDefinitions", "Hat", "Name", 3, &Table<HatDefinition>},
    {"HullDecalDefinition", "Definitions/hull_decals.xml", "HullDecalDefinitions", "HullDecal", "Name", 2,
     &Table<HullDecalDefinition>},
    {"HullDefinition", "Definitions/hulls.xml", "HullDefinitions", "Hull", "Name", 3, &Table<HullDefinition>},
    {"LootDefinition", "Definitions/loot.xml", "LootDefinitions", "Loot", "Name", 3, &Table<LootDefinition>},
    {"MaterialDefinition", "Definitions/materials.xml", "MaterialDefinitions", "Material", "Name", 3,
     &Table<MaterialDefinition>},
    {"MenuDefinition", "Definitions/menus.xml", "MenuDefinitions", "MenuDefinition", "Name", 2, &Table<MenuDefinition>},
    {"MissionObjectiveDefinition", "Definitions/mission_objectives.xml", "Objectives", "Objective", "Name", 2,
     &Table<MissionObjectiveDefinition>},
    {"ModalDefinition", "Definitions/modals.xml", "ModalDefinitions", "Modal", "Name", 3, &Table<ModalDefinition>},
    {"ModifierDefinition", "Definitions/modifiers.xml", "ModifierDefinitions", "Modifier", "Name", 3,
     &Table<ModifierDefinition>},
    {"PerkDefinition", "Definitions/perks.xml", "PerkDefinitions", "Perk", "Name", 3, &Table<PerkDefinition>},
    {"PersonaDefinition", "Definitions/personas.xml", "PersonaDefinitions", "Persona", "Name", 3,
     &Table<PersonaDefinition>},
    {"PhysicalObjectDefinition", "Definitions/physicalobjects.xml", "PhysicalObjectDefinitions", "PhysicalObject",
     "Name", 3, &Table<PhysicalObjectDefinition>},
    {"PickupDefinition", "Definitions/pickups.xml", "PickupDefinitions", "Pickup", "Name", 3, &Table<PickupDefinition>},
    {"PointerDefinition", "Definitions/pointers.xml", "PointerDefinitions", "Pointer", "Name", 3,
     &Table<PointerDefinition>},
    {"ProjectileDefinition", "Definitions/projectiles.xml", "ProjectileDefinitions", "Projectile", "Name", 3,
     &Table<ProjectileDefinition>},
    {"QuestDefinition", "Definitions/quests.xml", "QuestDefinitions", "Quest", "Name", 3, &Table<QuestDefinition>},
    {"RankingDefinition", "Definitions/ranking.xml", "RankingDefinitions", "Ranking", "Name", 2,
     &Table<RankingDefinition>},
    {"RareHatDefinition", "Definitions/rare_hats.xml", "RareHatDefinitions", "RareHat", "Name", 3,
     &Table<RareHatDefinition>},
    {"RoomTemplate", "Definitions/rooms.xml", "RoomTemplates", "RoomTemplate", "Name", 3, &Table<RoomTemplate>},
    {"SpaceLocationDefinition", "Definitions/space_locations.xml", "SpaceLocationDefinitions", "Location", "Name", 3,
     &Table<SpaceLocationDefinition>},
    {"OutsetDefinition", "Definitions/outsets.xml", "OutsetDefinitions", "Outset", "Name", 3, &Table<OutsetDefinition>},
    {"TipDefinition", "Definitions/tips.xml", "TipDefinitions", "Tip", "Name", 3, &Table<TipDefinition>},
    {"TrailDefinition", "Definitions/trails.xml", "TrailDefinitions", "Trail", "Name", 3, &Table<TrailDefinition>},
    {"TreasureDefinition", "Definitions/treasure.xml", "TreasureDefinitions", "Treasure", "Name", 3,
     &Table<TreasureDefinition>},
    {"TutorialDefinition", "Definitions/tutorials.xml", "Tutorials", "Tutorial", "Name", 3, &Table<TutorialDefinition>},
    {"TutorialPopupDefinition", "Definitions/tutorial_popups.xml", "TutorialPopups", "TutorialPopup", "Name", 3,
     &Table<TutorialPopupDefinition>},
    {"UtilityDefinition", "Definitions/utilities.xml", "UtilityDefinitions", "Utility", "Name", 3,
     &Table<UtilityDefinition>},
    {"WeaponDefinition", "Definitions/weapons.xml", "WeaponDefinitions", "Weapon", "Name", 3, &Table<WeaponDefinition>},
    {"WorldTextDefinition", "Definitions/worldtexts.xml", "WorldTextDefinitions", "WorldText", "Name", 3,
     &Table<WorldTextDefinition>},
    {"SpaceCharacterDefinition", "Definitions/space_characters.xml", "SpaceCharacterDefinitions", "SpaceCharacter",
     "Name", 3, &Table<SpaceCharacterDefinition>},
    {"TerritoryDefinition", "Definitions/territories.xml", "TerritoryDefinitions", "Territory", "Name", 2,
     &Table<TerritoryDefinition>},
    {"SpaceActorDefinition", "Definitions/space_actors.xml", "SpaceActorDefinitions", "SpaceActor", "Name", 3,
     &Table<SpaceActorDefinition>},
    {"AchievementDefinition", "Definitions/achievements.dat", "AchievementDefinitions", "Achievement", "Name", 1,
     nullptr},
    {"AchievementCounterDefinition", "Definitions/achievements.dat", "AchievementDefinitions", "Counter", "Name", 1,
     nullptr},
    {"FontSetDefinition", "Definitions/fontsets.xml", "FontSetDefinitions", "FontSetDefinition", "@Name", 0,
     &FontSetDefinitionTable},
    {"FrameworkConstants", "Definitions/framework_constants.xml", "FrameworkConstants", "Settings", "Name", 0,
     &FrameworkConstantsTable},
    {"LanguageDefinition", "Definitions/languages.xml", "LanguageDefinitions", "Language", "File", 0,
     &LanguageDefinitionTable},
    {"TextItemDefinition", "Definitions/textitems.xml", "TextItemDefinitions", "TextItem", "Name", 0,
     &TextItemDefinitionTable},
    {"TextSettingsDefinition", "Definitions/textsettings.xml", "TextSettingsDefinitions", "TextSettings", "Name", 0,
     &TextSettingsDefinitionTable},
    {"AssetSetDefinition", "Definitions/assetsets.xml", "AssetSets", "AssetSet", "@Name", 1, &AssetSetDefinitionTable},
};

// Finds a line by class name with a linear search; if a name stood twice, the first line would
// win. The result refers to the array element itself, which never moves, so it may be kept. It is
// writable because BindCatalogueTable needs that, and the unnamed namespace keeps this access
// inside the file.
CatalogueEntry& FindMutable(std::string_view className)
{
    // Loops by reference: with a copy, the returned reference would point to a dead local and
    // binding would change nothing.
    for (CatalogueEntry& entry : gCatalogue) {
        // Compares the characters, not the pointers, and needs the full name in the same case:
        // "Hat" does not find "HatDefinition".
        if (className == entry.className)
            return entry;
    }
    // The view is copied into a string because it need not end in a zero, and the exception keeps
    // its own text after the caller's name is gone.
    throw std::out_of_range("Not a catalogued definition class: " + std::string(className));
}

} // namespace

// Returns a read-only view of the array without copying it. The length comes from the array type,
// so a new line needs no change here. The span stays valid for the whole run.
std::span<const CatalogueEntry> DefinitionCatalogue()
{
    return gCatalogue;
}

// Same search and same exception as FindMutable, but the caller gets the line as const. A
// reference taken before a binding shows the new accessor afterwards.
const CatalogueEntry& FindCatalogueEntry(std::string_view className)
{
    return FindMutable(className);
}

// Replaces whatever accessor the line has, not just a null one, and passing null takes the line
// out of registration. An unknown name throws before anything changes. Each class needs its own
// call, even where lines share a file: binding AchievementDefinition leaves
// AchievementCounterDefinition unbound.
void BindCatalogueTable(std::string_view className, DefinitionTableBase& (*table)())
{
    // Stores only the function pointer; the table itself is not touched or created by this call.
    FindMutable(className).table = table;
}

// Takes the lines strictly as they stand. The group number is passed on but does not sort anything
// here: FontSetDefinition in group 0 is registered after ActionDefinition in group 3.
void RegisterDefinitionCatalogue()
{
    for (const CatalogueEntry& entry : gCatalogue) {
        // Calling a null function pointer is undefined, so such lines must be left out before the
        // call below. They are passed over silently: a class whose binding was forgotten shows up
        // here neither as an error nor as a registered table.
        if (entry.table == nullptr)
            continue;
        // This is where the accessor is called. The table's address is handed over, so the
        // accessor must return a long-lived table and not a temporary one. The file path is a
        // string literal and lives as long as the program. Root element, element and key are not
        // passed; whoever needs them reads them from the catalogue line.
        DefinitionTableBase::Register(&entry.table(), entry.file, entry.group);
    }
}

} // namespace qrn
