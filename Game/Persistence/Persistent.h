#pragma once
// The campaign progress of one profile: everything that outlives a battle.
// Saved as the first section of a save file, its summary first.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Definitions/Items/LootDeck.h"
#include "Game/Definitions/Items/PickupDeck.h"
#include "Game/Persistence/CrewInventory.h"
#include "Game/Persistence/QuestLog.h"
#include "Game/Persistence/SaveSummary.h"

namespace qrn {

class PersonaDefinition;

struct ExperienceState
{
    const PersonaDefinition* Persona = nullptr;
    std::unordered_map<std::string, int32_t> Experience; // by level category type

    static int32_t GetExperience(const ExperienceState& record, const std::string& category);
    // The level reached in a category with those points; 0 when the persona
    // has no such category.
    static int32_t GetLevelFor(const ExperienceState& record, const std::string& category, int32_t points);
    // GetLevelFor with the stored points.
    static int32_t GetLevel(const ExperienceState& record, const std::string& category);
    // The points at which the persona's last level of the category is reached; 0 without levels
    // or thresholds.
    static int32_t GetMaxExperience(const ExperienceState& record, const std::string& category);
    // The perks of every level below the reached one, category by category.
    static void CollectPerks(const ExperienceState& record, std::vector<mapped_const_string_ref>& perks);

    void Write(OutputArchive& archive) const;
    // "Invalid persona definition" when the persona is not defined.
    void Read(InputArchive& archive);
};

struct EncounterProgress
{
    std::unordered_set<int32_t> ShopIndicesBought;
    bool Started = false;
    bool Completed = false;
    int32_t ReputationAvailable = 0;
    int32_t ReputationEarned = 0;

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
};

struct Stash
{
    std::vector<std::string> QuestLoot;
    int32_t Money = 0;

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
};

// The deck generator's stored image in body versions 0 and 1.
struct LegacyRandomizer
{
    uint32_t Word0 = 0;
    uint32_t Word1 = 0;
    // 12 bytes: 4 without meaning, then the two words.
    void ReadState(InputArchive& archive);
};

class Persistent
{
public:
    static constexpr uint32_t kBodyVersion = 2;

    using CrewRecords = std::unordered_map<std::string, ExperienceState>;

    // A new campaign; needs the quest definitions.
    Persistent();
    // The deck stores point at this record's generator.
    Persistent(const Persistent&) = delete;
    Persistent& operator=(const Persistent&) = delete;

    void Write(OutputArchive& archive) const;
    // Into an existing record: fields an older version lacks keep their values.
    void Read(InputArchive& archive);

    static void AddMissingExperienceStates(CrewRecords& records);
    static void AddMissingLootDecks(LootDeckStore& decks) { decks.AddMissingDecks(); }
    static void AddMissingPickupDecks(PickupDeckStore& decks) { decks.AddMissingDecks(); }

    SaveSummary Summary;
    CrewRecords Crew;
    QuestLog Quests;
    std::unordered_map<std::string, EncounterProgress> Encounters;
    qrn::Stash Stash;
    CrewInventory Inventory;
    std::unordered_set<std::string> ShownTips;
    std::unordered_set<std::string> ShownTutorialPopups;
    Random DeckRandom;
    PickupDeckStore PickupDecks{DeckRandom};
    LootDeckStore LootDecks{DeckRandom};
    std::unordered_set<mapped_const_string_ref> PlayedCutscenes;
    std::unordered_set<mapped_const_string_ref> SeenConversations;
    std::unordered_set<mapped_const_string_ref> GrantedGroups; // the received gifts
    mapped_const_string_ref PendingConversation;
    std::string CurrentTerritory;
    int32_t CurrentNode = -1;
    std::unordered_map<std::string, std::vector<int32_t>> UnlockedGates;
    bool TutorialsOff = false;

    // Kept while the game runs; the saved form has no place for them.
    mapped_const_string_ref AreaName; // consulted by the battle music; "post_ngp" after a new game plus
    int32_t ReputationCompanion = 0;  // counts beside the summary's reputation total
    bool CampaignRestart = false;     // the campaign starts over at the next level; tutorials reset
    // Ids the menus mark as new until seen: characters, items of the first three loadout slots, hats.
    std::unordered_set<uint32_t> UnseenCharacters;
    std::unordered_set<uint32_t> UnseenItems;
    std::unordered_set<uint32_t> UnseenHats;
};

} // namespace qrn
