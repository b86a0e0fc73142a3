// Records filled from the sample definitions, for the save seeds.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/TipDefinition.h"
#include "Game/Definitions/Battle/GiftDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/TutorialDefinition.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/Persistence/Persistent.h"
#include "fuzz/Seeds/Seeds.h"

namespace qrn::fuzz {

namespace {

// Copies the names in table order. An empty table gives an empty list, so the loops in
// FillSampleCampaign then add nothing.
template <class T>
std::vector<mapped_const_string_ref> NamesOf()
{
    const DefinitionTable<T>& table = TableOf<T>();
    std::vector<mapped_const_string_ref> names;
    for (std::size_t i = 0; i < table.size(); ++i)
        names.push_back(table.At(i).Name);
    return names;
}

// The first name of the table; "" when it is empty.
template <class T>
std::string FirstName()
{
    const std::vector<mapped_const_string_ref> names = NamesOf<T>();
    return names.empty() ? std::string() : names.front().str();
}

// Gives each crew member of the campaign a row with the first weapon and the first hat of the
// tables, then puts the first member into the party. Rows hold ids, not names, so each name is
// added to its table first and the id that comes back is stored.
void FillInventory(CrewInventory& inventory, const Persistent& persistent)
{
    // Zero means that no member has been seen yet, so the code counts on Add to return other ids.
    uint32_t firstCrew = 0;
    for (const auto& [name, record] : persistent.Crew) {
        const uint32_t id = inventory.CrewTable.Add(name);
        if (firstCrew == 0)
            firstCrew = id;
        NamedValue& row = inventory.Rows.FindOrAdd(name);
        // With an empty weapon table the slot is left alone, so no empty name enters the item
        // table. The hat below is treated the same way.
        if (const std::string weapon = FirstName<WeaponDefinition>(); !weapon.empty())
            row.Values[0] = inventory.ItemTable.Add(weapon);
        if (const std::string hat = FirstName<HatDefinition>(); !hat.empty())
            row.Values[3] = inventory.HatTable.Add(hat);
    }
    inventory.ItemTable.Slots = 8;
    inventory.HatTable.Slots = 2;
    // Without any crew there is no id to name, so the party and the order stay as they were.
    if (firstCrew != 0) {
        inventory.Party = {firstCrew};
        inventory.CrewOrder = {firstCrew};
    }
}

} // namespace

// Puts the byte by which a target picks its reader or mode in front of the input: 1 and {5, 6}
// give {1, 5, 6}.
Bytes Prefixed(std::uint8_t first, const Bytes& rest)
{
    // The braces make a list with one element; parentheses would ask for as many zero bytes as the
    // value of first.
    Bytes bytes{first};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

void FillSampleCampaign(Persistent& p, bool everyBlock)
{
    // A save names a known difficulty, or it is refused.
    p.Summary.DifficultyName = FirstName<DifficultyDefinition>();
    // The new campaign's seed ends here, with the difficulty as the only field set.
    if (!everyBlock)
        return;
    SaveSummary& s = p.Summary;
    s.PlayTime = 3725.5;
    s.SaveClock = 12.25;
    s.HighestTerritoryIndex = 1;
    s.Defeats = 2;
    s.ReputationEarned = -3;
    s.RoundsPlayed = 40;
    s.NewCampaign = false;
    s.NewGamePlus = true;
    s.ProgramVersion = 20502001;
    s.NameSet = {mapped_const_string_ref::Intern("seen")};
    s.BundleNames = {mapped_const_string_ref::Intern("base")};
    // Changes the crew records the campaign already has and adds none. The quests below are
    // handled alike, whereas the encounters are created by operator[].
    for (auto& [name, record] : p.Crew)
        record.Experience["crew"] = 150;
    for (auto& [name, quest] : p.Quests.Quests) {
        quest->Completed = true;
        quest->PresentationState = QuestPresentation::Presented;
        // A quest may have no objectives, and then there is no first one to fill.
        if (!quest->Objectives.empty()) {
            quest->Objectives[0].Targets = {3, 4};
            quest->Objectives[0].State = ObjectiveStatus::Active;
            quest->Objectives[0].PositionX = 2.5f;
        }
    }
    for (const mapped_const_string_ref& name : NamesOf<EncounterDefinition>()) {
        EncounterProgress& encounter = p.Encounters[name.str()];
        encounter.ShopIndicesBought = {0, 2};
        encounter.Started = true;
        encounter.ReputationAvailable = 4;
    }
    p.Stash.Money = 250;
    p.Stash.QuestLoot = {"key_card"};
    // The campaign is passed twice: its inventory is written while its crew is only read, so the
    // two do not disturb each other.
    FillInventory(p.Inventory, p);
    for (const mapped_const_string_ref& name : NamesOf<TipDefinition>())
        p.ShownTips.insert(name.str());
    for (const mapped_const_string_ref& name : NamesOf<TutorialPopupDefinition>())
        p.ShownTutorialPopups.insert(name.str());
    Persistent::AddMissingPickupDecks(p.PickupDecks);
    Persistent::AddMissingLootDecks(p.LootDecks);
    for (const mapped_const_string_ref& name : NamesOf<CutsceneDefinition>())
        p.PlayedCutscenes.insert(name);
    // Kept in a variable because it is used twice: every conversation is marked as seen, and the
    // first is also the pending one.
    const std::vector<mapped_const_string_ref> conversations = NamesOf<ConversationDefinition>();
    for (const mapped_const_string_ref& name : conversations)
        p.SeenConversations.insert(name);
    if (!conversations.empty())
        p.PendingConversation = conversations.front();
    for (const mapped_const_string_ref& name : NamesOf<GiftDefinition>())
        p.GrantedGroups.insert(name);
    // The same key as in UnlockedGates below, so the current territory has gates on record.
    p.CurrentTerritory = "home_sector";
    p.CurrentNode = 3;
    p.UnlockedGates["home_sector"] = {1, 2};
    p.TutorialsOff = true;
}

// Fills the session that WriteSaveSeeds saves with the full campaign and also writes alone as a
// record. The session shares ownership of the request, so it outlives this function.
void FillSampleSession(GameSessionState& session)
{
    auto request = std::make_shared<EncounterRequest>();
    request->EncounterName = FirstName<EncounterDefinition>();
    request->NodeName = "node_3";
    request->Restart = true;
    session.PendingEncounter = request;
    session.Playback.CurrentTrack = mapped_const_string_ref::Intern("first");
    session.Playback.PreviousTrack = mapped_const_string_ref::Intern("second");
    session.Playback.FadeTime = 1.0f;
    session.Playback.Elapsed = 2.0f;
    session.Playback.Flag = true;
    session.Playback.Mode = PlaybackMode::Second;
    session.MusicLevel = 0.5f;
    session.State = GameState::Roaming;
    session.SessionClock = 1234.5;
}

// Changes the counters Achievements itself holds, not an object of the caller. WriteSaveSeeds
// therefore calls this before it saves with achievements or writes the counters and the progress
// file, and resets them at its end so that later seeds start without them.
void RaiseSampleCounters()
{
    for (const mapped_const_string_ref& name : NamesOf<AchievementCounterDefinition>())
        Achievements::UpdateCounter(name.c_str(), 3, true, true);
}

} // namespace qrn::fuzz
