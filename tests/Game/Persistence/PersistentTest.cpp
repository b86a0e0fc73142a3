// Campaign progress: the round trip of a filled record, the upgrades of older
// summary and body versions, and corrupt data refused at every byte.
#include <algorithm>
#include <memory>

#include "Fixture.h"
#include "Framework/Code/Common/Core/Crc32.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SaveGame.h"

namespace qrn {
namespace {

using test::Bytes;
using test::CorruptText;

mapped_const_string_ref Name(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

// DifficultyIndex is left at its default, which the byte-by-byte test expects. The difficulty has
// to be a known name because reading refuses others. The two sets get one entry each, so their
// written order is fixed.
void FillSummary(SaveSummary& s)
{
    s.PlayTime = 3725.5;
    s.SaveClock = 12.25;
    s.DifficultyName = "Regular";
    s.HighestTerritoryIndex = 2;
    s.Defeats = 3;
    s.ReputationEarned = -4;
    s.RoundsPlayed = 77;
    s.NewCampaign = false;
    s.NewGamePlus = true;
    s.ProgramVersion = 20502001;
    s.NameSet = {Name("alpha")};
    s.BundleNames = {Name("base")};
}

// Gives the record's parts values that differ from a new record, so a field dropped by either the
// writer or the reader shows up in ExpectSame. It relies on the sample bundle for the quest, which
// needs at least one objective.
void Fill(Persistent& p)
{
    FillSummary(p.Summary);
    p.Summary.BundleNames.insert(Name("dlc_one"));
    p.Crew["piper"].Experience = {{"crew", 300}, {"reputation", 5}};
    // A new record already has this quest, and Find returns a pointer to the live state, so the
    // changes below land in the log.
    QuestStatePtr quest = QuestLog::Find(p.Quests, Name("quest_first_outpost"));
    quest->Completed = true;
    quest->PresentationState = QuestPresentation::Presented;
    quest->Objectives[0].Targets = {7, 8};
    quest->Objectives[0].PositionX = 1.5f;
    quest->Objectives[0].State = ObjectiveStatus::Reported;
    EncounterProgress& encounter = p.Encounters["cowbot_outpost"];
    encounter.ShopIndicesBought = {1, 4};
    encounter.Started = true;
    encounter.ReputationEarned = 2;
    encounter.ReputationAvailable = 5;
    p.Stash.Money = 1234;
    p.Stash.QuestLoot = {"key_a", "key_b"};
    const uint32_t crewId = p.Inventory.CrewTable.Add("piper");
    p.Inventory.ItemTable.Slots = 12;
    // The row stores the id that the item table hands out, not the item's name.
    p.Inventory.Rows.FindOrAdd("piper").Values[0] = p.Inventory.ItemTable.Add("pistol");
    p.Inventory.Party = {crewId};
    p.Inventory.CrewOrder = {crewId};
    p.ShownTips = {"tip_a"};
    p.ShownTutorialPopups = {"popup_a"};
    // Assigned in place before the decks are added: both deck groups point at this generator, so
    // its address must stay the same.
    p.DeckRandom = Random(99, 100);
    Persistent::AddMissingPickupDecks(p.PickupDecks);
    Persistent::AddMissingLootDecks(p.LootDecks);
    p.PlayedCutscenes = {Name("intro")};
    p.SeenConversations = {Name("boarding_greeting")};
    p.GrantedGroups = {Name("gift_one")};
    p.PendingConversation = Name("map_talk");
    p.CurrentTerritory = "tolva_reach";
    p.CurrentNode = 9;
    p.UnlockedGates["tolva_reach"] = {3, 4};
    p.TutorialsOff = true;
}

// Compares two records field by field. Container sizes are asserted before lookups and indexing,
// so a difference is reported instead of running past the end. A failed assertion leaves just this
// function; the calling test carries on.
void ExpectSame(const Persistent& a, const Persistent& b)
{
    const SaveSummary& x = a.Summary;
    const SaveSummary& y = b.Summary;
    EXPECT_EQ(x.PlayTime, y.PlayTime);
    EXPECT_EQ(x.SaveClock, y.SaveClock);
    EXPECT_EQ(x.DifficultyName, y.DifficultyName);
    EXPECT_EQ(x.HighestTerritoryIndex, y.HighestTerritoryIndex);
    EXPECT_EQ(x.DifficultyIndex, y.DifficultyIndex);
    EXPECT_EQ(x.Defeats, y.Defeats);
    EXPECT_EQ(x.ReputationEarned, y.ReputationEarned);
    EXPECT_EQ(x.RoundsPlayed, y.RoundsPlayed);
    EXPECT_EQ(x.NewCampaign, y.NewCampaign);
    EXPECT_EQ(x.NewGamePlus, y.NewGamePlus);
    EXPECT_EQ(x.ProgramVersion, y.ProgramVersion);
    EXPECT_EQ(x.NameSet, y.NameSet);
    EXPECT_EQ(x.BundleNames, y.BundleNames);
    ASSERT_EQ(a.Crew.size(), b.Crew.size());
    for (const auto& [name, record] : a.Crew) {
        ASSERT_TRUE(b.Crew.count(name)) << name;
        EXPECT_EQ(record.Persona, b.Crew.at(name).Persona);
        EXPECT_EQ(record.Experience, b.Crew.at(name).Experience);
    }
    ASSERT_EQ(a.Quests.Quests.size(), b.Quests.Quests.size());
    EXPECT_EQ(a.Quests.NextObjectiveId, b.Quests.NextObjectiveId);
    for (const auto& [name, state] : a.Quests.Quests) {
        // Quest states are held by pointer, so the contents are compared; the pointers of two
        // records differ by nature.
        const QuestStatePtr other = QuestLog::Find(b.Quests, name);
        ASSERT_TRUE(other);
        EXPECT_EQ(state->Name, other->Name);
        EXPECT_EQ(state->Completed, other->Completed);
        EXPECT_EQ(state->PresentationState, other->PresentationState);
        ASSERT_EQ(state->Objectives.size(), other->Objectives.size());
        for (std::size_t i = 0; i < state->Objectives.size(); ++i) {
            const ObjectiveState& o = state->Objectives[i];
            const ObjectiveState& q = other->Objectives[i];
            EXPECT_EQ(o.Name, q.Name);
            EXPECT_EQ(o.Id, q.Id);
            EXPECT_EQ(o.State, q.State);
            EXPECT_EQ(o.Count, q.Count);
            EXPECT_EQ(o.Hidden, q.Hidden);
            EXPECT_EQ(o.Targets, q.Targets);
            EXPECT_EQ(o.PositionX, q.PositionX);
            EXPECT_EQ(o.PositionY, q.PositionY);
        }
    }
    ASSERT_EQ(a.Encounters.size(), b.Encounters.size());
    for (const auto& [name, e] : a.Encounters) {
        const EncounterProgress& f = b.Encounters.at(name);
        EXPECT_EQ(e.ShopIndicesBought, f.ShopIndicesBought);
        EXPECT_EQ(e.Started, f.Started);
        EXPECT_EQ(e.Completed, f.Completed);
        EXPECT_EQ(e.ReputationEarned, f.ReputationEarned);
        EXPECT_EQ(e.ReputationAvailable, f.ReputationAvailable);
    }
    EXPECT_EQ(a.Stash.Money, b.Stash.Money);
    EXPECT_EQ(a.Stash.QuestLoot, b.Stash.QuestLoot);
    EXPECT_EQ(a.Inventory.NextId, b.Inventory.NextId);
    EXPECT_EQ(a.Inventory.Party, b.Inventory.Party);
    EXPECT_EQ(a.Inventory.CrewOrder, b.Inventory.CrewOrder);
    EXPECT_EQ(a.Inventory.ItemTable.Slots, b.Inventory.ItemTable.Slots);
    ASSERT_EQ(a.Inventory.Rows.Entries.size(), b.Inventory.Rows.Entries.size());
    for (std::size_t i = 0; i < a.Inventory.Rows.Entries.size(); ++i) {
        const CrewLoadout& row = a.Inventory.Rows.Entries[i];
        const CrewLoadout& other = b.Inventory.Rows.Entries[i];
        // Ids are resolved through each record's own table, so this checks that a row still leads
        // to the same name after loading.
        EXPECT_EQ(a.Inventory.CrewTable.GetName(row.NameId), b.Inventory.CrewTable.GetName(other.NameId));
        EXPECT_EQ(a.Inventory.ItemTable.GetName(row.Values[0]), b.Inventory.ItemTable.GetName(other.Values[0]));
    }
    EXPECT_EQ(a.ShownTips, b.ShownTips);
    EXPECT_EQ(a.ShownTutorialPopups, b.ShownTutorialPopups);
    EXPECT_EQ(a.DeckRandom.w, b.DeckRandom.w);
    EXPECT_EQ(a.DeckRandom.z, b.DeckRandom.z);
    ASSERT_EQ(a.PickupDecks.Decks.size(), b.PickupDecks.Decks.size());
    for (const auto& [name, decks] : a.PickupDecks.Decks) {
        // The two lists must be equally long before the loop indexes the second one.
        ASSERT_EQ(decks.size(), b.PickupDecks.Decks.at(name).size());
        for (std::size_t i = 0; i < decks.size(); ++i)
            EXPECT_EQ(decks[i].Cards, b.PickupDecks.Decks.at(name)[i].Cards);
    }
    ASSERT_EQ(a.LootDecks.Decks.size(), b.LootDecks.Decks.size());
    for (const auto& [name, tiers] : a.LootDecks.Decks) {
        for (const auto& [tier, deck] : tiers)
            EXPECT_EQ(deck.Cards, b.LootDecks.Decks.at(name).at(tier).Cards);
    }
    EXPECT_EQ(a.PlayedCutscenes, b.PlayedCutscenes);
    EXPECT_EQ(a.SeenConversations, b.SeenConversations);
    EXPECT_EQ(a.GrantedGroups, b.GrantedGroups);
    EXPECT_EQ(a.PendingConversation, b.PendingConversation);
    EXPECT_EQ(a.CurrentTerritory, b.CurrentTerritory);
    EXPECT_EQ(a.CurrentNode, b.CurrentNode);
    EXPECT_EQ(a.UnlockedGates, b.UnlockedGates);
    EXPECT_EQ(a.TutorialsOff, b.TutorialsOff);
}

std::vector<std::uint8_t> Written(const Persistent& p)
{
    OutputArchive archive(64);
    p.Write(archive);
    return test::BytesOf(archive);
}

// The starting values matter beyond new campaigns: reading an older save leaves fields it does not
// carry as they were. The crew member and the quest come from the loaded definitions, without any
// call by the test.
TEST(Persistent, NewRecordHoldsTheDefaults)
{
    Persistent p;
    EXPECT_EQ(p.Summary.DifficultyIndex, 0x7FFFFFFF);
    EXPECT_TRUE(p.Summary.NewCampaign);
    EXPECT_EQ(p.CurrentNode, -1);
    EXPECT_FALSE(p.TutorialsOff);
    EXPECT_EQ(p.DeckRandom.w, 521288629u);
    EXPECT_EQ(p.DeckRandom.z, 362436069u);
    ASSERT_EQ(p.Crew.count("piper"), 1u);
    EXPECT_EQ(p.Crew.at("piper").Persona, PersonaDefinition::Find("piper"));
    EXPECT_TRUE(QuestLog::Find(p.Quests, Name("quest_first_outpost")));
    // The decks must draw from this record's own generator, the one whose two words are saved with
    // it.
    EXPECT_EQ(p.PickupDecks.Generator, &p.DeckRandom);
    EXPECT_EQ(p.LootDecks.Generator, &p.DeckRandom);
}

// Starts reading from a new record and not an empty one, so the default crew member and quest must
// be replaced by the stored ones, not added to.
TEST(Persistent, FilledRecordReadsBackEqual)
{
    Persistent written;
    Fill(written);
    // The sample bundle gives both deck groups something to keep.
    ASSERT_FALSE(written.PickupDecks.Decks.empty());
    ASSERT_FALSE(written.LootDecks.Decks.empty());
    const std::vector<std::uint8_t> bytes = Written(written);
    Persistent read;
    InputArchive archive(bytes);
    read.Read(archive);
    EXPECT_EQ(archive.GetRemaining(), 0u);
    ExpectSame(written, read);
}

// The writer accepts an empty difficulty and the reader does not, so a campaign needs its
// difficulty set before it can be loaded back.
TEST(Persistent, NewRecordWithItsEmptyDifficultyIsRefused)
{
    Persistent written;
    const std::vector<std::uint8_t> bytes = Written(written);
    Persistent read;
    InputArchive archive(bytes);
    EXPECT_EQ(CorruptText([&] { read.Read(archive); }), "Invalid difficulty");

    written.Summary.DifficultyName = "Regular";
    const std::vector<std::uint8_t> valid = Written(written);
    InputArchive again(valid);
    // Reads into the object that the refused attempt has already partly filled; the result must
    // equal the written record all the same.
    read.Read(again);
    ExpectSame(written, read);
}

// The part common to all versions is two doubles, the difficulty, five 32-bit numbers and two
// flags. Version 1 appends the program version, 2 the name set and 3 the bundle names. Version 4
// gives the layout of 3 under a number the reader must refuse.
Bytes SummaryBytes(std::uint32_t version, const char* difficulty)
{
    Bytes b;
    b.Var(version).Raw(10.0).Raw(20.0).Str(difficulty);
    b.Raw<int32_t>(1).Raw<int32_t>(0).Raw<int32_t>(2).Raw<int32_t>(3).Raw<int32_t>(4);
    b.Byte(0).Byte(1);
    if (version >= 1)
        b.Raw<int32_t>(5020001);
    if (version >= 2)
        b.Var(1).Str("seen");
    if (version >= 3)
        b.Var(1).Str("base");
    return b;
}

// The prefilled values show which fields a version leaves alone. With version 1 the program
// version changes from 42 to 5020001, while both sets still hold "before".
TEST(SaveSummary, OlderVersionsKeepWhatTheyLack)
{
    for (std::uint32_t version = 0; version <= 3; ++version) {
        SCOPED_TRACE(version);
        SaveSummary summary;
        summary.ProgramVersion = 42;
        summary.NameSet = {Name("before")};
        summary.BundleNames = {Name("before")};
        InputArchive archive = SummaryBytes(version, "Regular").Archive();
        summary.Read(archive);
        EXPECT_EQ(archive.GetRemaining(), 0u);
        EXPECT_EQ(summary.PlayTime, 10.0);
        EXPECT_EQ(summary.SaveClock, 20.0);
        EXPECT_EQ(summary.DifficultyName, "Regular");
        EXPECT_EQ(summary.HighestTerritoryIndex, 1);
        EXPECT_EQ(summary.RoundsPlayed, 4);
        EXPECT_FALSE(summary.NewCampaign);
        EXPECT_TRUE(summary.NewGamePlus);
        EXPECT_EQ(summary.ProgramVersion, version >= 1 ? 5020001 : 42);
        EXPECT_EQ(summary.NameSet.count(Name(version >= 2 ? "seen" : "before")), 1u);
        EXPECT_EQ(summary.BundleNames.count(Name(version >= 3 ? "base" : "before")), 1u);
    }
}

// The difficulty is judged after the whole summary is read: no bytes remain and RoundsPlayed is
// already 4. The summary is therefore changed even though the read fails.
TEST(SaveSummary, RefusesUnknownDifficultyAfterAllFieldsAndNewerVersions)
{
    SaveSummary summary;
    InputArchive unknown = SummaryBytes(3, "Nightmare").Archive();
    EXPECT_EQ(CorruptText([&] { summary.Read(unknown); }), "Invalid difficulty");
    EXPECT_EQ(unknown.GetRemaining(), 0u);
    EXPECT_EQ(summary.RoundsPlayed, 4);

    InputArchive newer = SummaryBytes(4, "Regular").Archive();
    EXPECT_EQ(CorruptText([&] { summary.Read(newer); }), "Invalid version");
}

// Fractions are cut, so 59.9 shows 59 seconds, and negative time shows as zero. 3725 is one hour,
// two minutes and five seconds. Hours have at least two digits and may grow: 396000 seconds is 110
// hours.
TEST(SaveSummary, PlayTimeTextPadsEveryField)
{
    SaveSummary summary;
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "00:00:00"}, {59.9, "00:00:59"}, {3725.0, "01:02:05"}, {36000.0 * 11, "110:00:00"}, {-5.0, "00:00:00"}};
    for (const auto& c : cases) {
        summary.PlayTime = c.seconds;
        summary.SaveClock = c.seconds;
        EXPECT_EQ(SaveSummary::PlayTimeText(summary), c.text);
        EXPECT_EQ(SaveSummary::SecondTimeText(summary), c.text);
    }
}

// A body of the given version with empty containers, built by hand.
Bytes BodyBytes(std::uint32_t body, std::uint32_t blockMarker = 0)
{
    // blockMarker replaces the version of the first block, the crew records, so that a test can
    // make it invalid without touching the body version.
    Bytes b = SummaryBytes(3, "Regular");
    b.Var(body);
    b.Var(blockMarker).Var(0);                      // crew records
    b.Var(0).Var(0).Raw<uint32_t>(0);               // quest log
    b.Var(0).Var(0);                                // encounters
    b.Var(0).Raw<int32_t>(55).Var(0);               // stash
    b.Var(0).Raw<uint32_t>(0).Var(0).Var(0).Var(0); // inventory head
    // Three tables, each with a version, its id-to-name pairs, a name list, the slot count and an
    // id list, all empty here.
    for (int table = 0; table < 3; ++table)
        b.Var(0).Var(0).Var(0).Raw<int32_t>(0).Var(0);
    b.Var(0).Var(0); // tips
    b.Var(0).Var(0); // popups
    b.Var(0).Var(0); // pickup decks
    b.Var(0).Var(0); // loot decks
    b.Str("tolva_reach").Raw<int32_t>(6);
    b.Var(0);             // cutscenes
    b.Var(1).Str("talk"); // conversations
    // Granted groups came in with body version 1, and sit between the conversations and the
    // unlocked gates.
    if (body >= 1)
        b.Var(1).Str("gift_one");
    b.Var(1).Str("tolva_reach").Var(2).Raw<int32_t>(3).Raw<int32_t>(4);
    b.Str("pending");
    // Version 2 stores the generator as two words. Older bodies hold a 12-byte image whose first
    // word the reader drops; 0xDEADBEEF marks that word, so it would be noticed if it ended up in
    // the generator.
    if (body >= 2)
        b.Raw<uint32_t>(0x11111111).Raw<uint32_t>(0x22222222);
    else
        b.Raw<uint32_t>(0xDEADBEEF).Raw<uint32_t>(0x33333333).Raw<uint32_t>(0x44444444);
    b.Byte(1);
    return b;
}

// Body 0 lacks the groups and has the long generator image, body 1 has both, and body 2 has the
// groups and the short form. For 0 and 1 the generator must take the second and third words of the
// image, 0x33333333 and 0x44444444.
TEST(Persistent, OlderBodiesUpgrade)
{
    const struct
    {
        std::uint32_t body;
        uint32_t word0, word1;
        bool groups;
    } cases[] = {
        {0, 0x33333333, 0x44444444, false}, {1, 0x33333333, 0x44444444, true}, {2, 0x11111111, 0x22222222, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Persistent p;
        // Body 0 carries no groups, so this entry has to survive the read; for the later bodies
        // the test looks for the stored "gift_one".
        p.GrantedGroups = {Name("kept")};
        InputArchive archive = BodyBytes(c.body).Archive();
        p.Read(archive);
        EXPECT_EQ(archive.GetRemaining(), 0u);
        EXPECT_EQ(p.DeckRandom.w, c.word0);
        EXPECT_EQ(p.DeckRandom.z, c.word1);
        EXPECT_EQ(p.GrantedGroups.count(Name(c.groups ? "gift_one" : "kept")), 1u);
        EXPECT_EQ(p.SeenConversations.count(Name("talk")), 1u);
        EXPECT_EQ(p.UnlockedGates.at("tolva_reach"), (std::vector<int32_t>{3, 4}));
        EXPECT_EQ(p.Stash.Money, 55);
        EXPECT_TRUE(p.TutorialsOff);
        // Personas and quests the save lacks get fresh records.
        EXPECT_EQ(p.Crew.at("piper").Persona, PersonaDefinition::Find("piper"));
        EXPECT_TRUE(p.Crew.at("piper").Experience.empty());
        ASSERT_TRUE(QuestLog::Find(p.Quests, Name("quest_first_outpost")));

        // Saving again writes the current versions.
        const std::vector<std::uint8_t> upgraded = Written(p);
        // The second trip goes through the current layout and includes the crew and quest records
        // added during the first read.
        Persistent again;
        InputArchive second(upgraded);
        again.Read(second);
        ExpectSame(p, again);
    }
}

// Every container of the record filled (one entry where the container is
// unordered, so the order is fixed too), written, and compared with bytes
// built by hand from the format; then those bytes read back.
TEST(Persistent, FilledRecordIsPinnedByteByByte)
{
    const std::string longLoot(130, 'q'); // its length takes two varint bytes
    Persistent p;
    FillSummary(p.Summary);
    // A new record brings a crew member and quests of its own; they are cleared so that the bytes
    // hold just what is set here.
    p.Crew.clear();
    p.Crew["piper"] = ExperienceState{PersonaDefinition::Find("piper"), {{"crew", 300}}};
    p.Quests.Quests.clear();
    // An unusual start value, so the read at the end can show that objective numbering continues
    // from the stored counter.
    p.Quests.NextObjectiveId = 9;
    EncounterProgress& encounter = p.Encounters["cowbot_outpost"];
    encounter.ShopIndicesBought = {4};
    encounter.Started = true;
    encounter.ReputationEarned = 2;
    encounter.ReputationAvailable = 5;
    p.Stash.Money = 1234;
    p.Stash.QuestLoot = {"key_a", longLoot};
    // The tables share one id counter, so the crew member gets 1 and the pistol 2. The order of
    // these two additions decides the ids in the bytes below.
    const uint32_t piper = p.Inventory.CrewTable.Add("piper");
    const uint32_t pistol = p.Inventory.ItemTable.Add("pistol");
    p.Inventory.ItemTable.Slots = 12;
    p.Inventory.Rows.FindOrAdd("piper").Values[0] = pistol;
    p.Inventory.Party = {piper};
    p.Inventory.CrewOrder = {piper};
    p.ShownTips = {"tip_a"};
    p.ShownTutorialPopups = {"popup_a"};
    // The reference stays valid because no second deck is added to this list; it is used again for
    // the final comparison.
    PickupDeck& pickups = p.PickupDecks.Decks["supplies"].emplace_back();
    pickups.DefinitionName = "supplies";
    pickups.DeckName = "main";
    pickups.Cards = {"A", "B"};
    LootDeck& loot = p.LootDecks.Decks["standard"][2];
    loot.TableName = "standard";
    loot.Tier = 2;
    loot.Cards = {"pistol", "armor_vest"};
    p.CurrentTerritory = "tolva_reach";
    p.CurrentNode = 6;
    p.PlayedCutscenes = {Name("intro")};
    p.SeenConversations = {Name("talk")};
    p.GrantedGroups = {Name("gift_one")};
    // The negative gate checks that these numbers are written as signed four-byte values.
    p.UnlockedGates["tolva_reach"] = {3, -4};
    p.PendingConversation = Name("map_talk");
    p.DeckRandom = Random(0x11111111, 0x22222222);
    p.TutorialsOff = true;

    Bytes b;
    // Summary, version 3.
    b.Var(3).Raw(3725.5).Raw(12.25).Str("Regular");
    // In order: highest territory, difficulty index with its untouched default, defeats,
    // reputation and rounds. The two flags that follow are NewCampaign and NewGamePlus.
    b.Raw<int32_t>(2).Raw<int32_t>(0x7FFFFFFF).Raw<int32_t>(3).Raw<int32_t>(-4).Raw<int32_t>(77);
    b.Byte(0).Byte(1).Raw<int32_t>(20502001);
    b.Var(1).Str("alpha").Var(1).Str("base");
    b.Var(2); // body version
    // Block 1: the crew record (version, experience map, persona), the quest log.
    b.Var(0).Var(1).Str("piper").Var(0).Var(1).Str("crew").Raw<int32_t>(300).Str("piper");
    // The quest log is its version, no quests, and the objective counter.
    b.Var(0).Var(0).Raw<uint32_t>(9);
    // Block 2: the encounter record (earned before available), the stash.
    b.Var(0).Var(1).Str("cowbot_outpost").Var(0).Var(1).Raw<int32_t>(4).Byte(1).Byte(0);
    b.Raw<int32_t>(2).Raw<int32_t>(5);
    // The length 130 is spelled out as 0x82 0x01, low seven bits first, and does not go through
    // Str. That pins the two-byte form even if the helper were to share a mistake with the writer.
    b.Var(0).Raw<int32_t>(1234).Var(2).Str("key_a").Byte(0x82).Byte(0x01);
    b.data.insert(b.data.end(), longLoot.begin(), longLoot.end());
    // The inventory: next id, one row, party, crew order, the three tables.
    b.Var(0).Raw<uint32_t>(2);
    // After two additions the stored counter is 2, the last id given out. The row is its version,
    // the crew member's id 1, the pistol's id 2 in the first value and three empty values of 0.
    b.Var(1).Var(0).Raw<uint32_t>(1).Raw<uint32_t>(2).Raw<uint32_t>(0).Raw<uint32_t>(0).Raw<uint32_t>(0);
    // Party and crew order are counted lists of ids, here both holding crew id 1.
    b.Var(1).Raw<uint32_t>(1).Var(1).Raw<uint32_t>(1);
    b.Var(0).Var(1).Raw<uint32_t>(1).Str("piper").Var(1).Str("piper").Raw<int32_t>(0).Var(1).Raw<uint32_t>(1);
    b.Var(0).Var(0).Var(0).Raw<int32_t>(0).Var(0);
    // The same table layout as for the crew: the id paired with its name, the name list, the slot
    // count 12 and the id list. The middle table is empty.
    b.Var(0).Var(1).Raw<uint32_t>(2).Str("pistol").Var(1).Str("pistol").Raw<int32_t>(12).Var(1).Raw<uint32_t>(2);
    // Blocks 3 to 6: tips, popups, pickup decks, loot decks.
    b.Var(0).Var(1).Str("tip_a");
    b.Var(0).Var(1).Str("popup_a");
    // The definition name occurs twice, as the key of the group and again inside the deck; the
    // cards follow in deck order.
    b.Var(0).Var(1).Str("supplies").Var(0).Var(1).Var(0).Str("supplies").Str("main").Var(2).Str("A").Str("B");
    // The tier is likewise written twice, first as the key of the inner map and then as a field of
    // the deck.
    b.Var(0).Var(1).Str("standard").Var(1).Raw<int32_t>(2);
    b.Var(0).Str("standard").Raw<int32_t>(2).Var(2).Str("pistol").Str("armor_vest");
    // The fields after the blocks.
    b.Str("tolva_reach").Raw<int32_t>(6);
    b.Var(1).Str("intro").Var(1).Str("talk").Var(1).Str("gift_one");
    b.Var(1).Str("tolva_reach").Var(2).Raw<int32_t>(3).Raw<int32_t>(-4);
    // The pending conversation, the two generator words with w first, and the tutorials flag as
    // the last byte.
    b.Str("map_talk").Raw<uint32_t>(0x11111111).Raw<uint32_t>(0x22222222).Byte(1);

    // Stops the test on a difference, as reading the bytes back would say little once the layout
    // is wrong.
    ASSERT_EQ(Written(p), b.data);

    Persistent read;
    InputArchive archive = b.Archive();
    read.Read(archive);
    EXPECT_EQ(archive.GetRemaining(), 0u);
    EXPECT_EQ(read.Summary.NameSet, p.Summary.NameSet);
    EXPECT_EQ(read.Summary.ProgramVersion, 20502001);
    EXPECT_EQ(read.Crew.at("piper").Experience, (std::unordered_map<std::string, int32_t>{{"crew", 300}}));
    EXPECT_EQ(read.Crew.at("piper").Persona, PersonaDefinition::Find("piper"));
    // The quest the save lacks is added after reading, its objective numbered on from the stored 9.
    const QuestStatePtr quest = QuestLog::Find(read.Quests, Name("quest_first_outpost"));
    ASSERT_TRUE(quest);
    ASSERT_FALSE(quest->Objectives.empty());
    // The counter is raised before it is used, so the stored 9 leads to id 10.
    EXPECT_EQ(quest->Objectives[0].Id, 10u);
    const EncounterProgress& readEncounter = read.Encounters.at("cowbot_outpost");
    EXPECT_EQ(readEncounter.ShopIndicesBought, encounter.ShopIndicesBought);
    EXPECT_TRUE(readEncounter.Started);
    EXPECT_FALSE(readEncounter.Completed);
    EXPECT_EQ(readEncounter.ReputationEarned, 2);
    EXPECT_EQ(readEncounter.ReputationAvailable, 5);
    EXPECT_EQ(read.Stash.QuestLoot, p.Stash.QuestLoot);
    EXPECT_EQ(read.Inventory.NextId, 2u);
    EXPECT_EQ(read.Inventory.ItemTable.GetName(read.Inventory.Rows.Entries.at(0).Values[0]), "pistol");
    EXPECT_EQ(read.PickupDecks.Decks.at("supplies").at(0).Cards, pickups.Cards);
    EXPECT_EQ(read.LootDecks.Decks.at("standard").at(2).Cards, loot.Cards);
    EXPECT_EQ(read.UnlockedGates, p.UnlockedGates);
    EXPECT_EQ(read.PendingConversation, Name("map_talk"));
    EXPECT_EQ(read.DeckRandom.w, 0x11111111u);
    EXPECT_EQ(read.DeckRandom.z, 0x22222222u);
    EXPECT_TRUE(read.TutorialsOff);
}

// Covers the three refusals in reading order: the version of a block, the version of the body, and
// a persona with no definition.
TEST(Persistent, RefusesBadVersionsAndPersonas)
{
    Persistent p;
    // The body version 2 is valid here, so the error has to come from the crew block's marker 1.
    InputArchive marker = BodyBytes(2, 1).Archive();
    EXPECT_EQ(CorruptText([&] { p.Read(marker); }), "Invalid version");
    InputArchive body = BodyBytes(3).Archive();
    EXPECT_EQ(CorruptText([&] { p.Read(body); }), "Invalid version");

    Bytes unknown = SummaryBytes(3, "Regular");
    // Body version, crew block version, one entry named "ghost", then its record: version, no
    // experience, persona name. The data stops there because the reader must refuse the name
    // before it needs more.
    unknown.Var(2).Var(0).Var(1).Str("ghost").Var(0).Var(0).Str("ghost");
    InputArchive persona = unknown.Archive();
    EXPECT_EQ(CorruptText([&] { p.Read(persona); }), "Invalid persona definition");
}

// The body ends with the 12-byte image and a one-byte flag. Cutting six bytes removes the flag and
// five bytes of the image, so the first word is whole and the second has three of its four bytes.
// The exact message is left open.
TEST(Persistent, LegacyRandomImageTooShortFails)
{
    Bytes b = BodyBytes(1);
    b.data.resize(b.data.size() - 6); // the flag and part of the 12-byte image
    Persistent p;
    InputArchive archive = b.Archive();
    EXPECT_FALSE(CorruptText([&] { p.Read(archive); }).empty());
}

// The level counts the thresholds passed above the first: 150 passes 100 and gives 1, 300 passes
// 250 too and gives 2. With 5000 every threshold is passed, yet the persona's two levels cap the
// result at 2. Reaching level n yields the perks of levels 0 to n-1, in that order.
TEST(ExperienceState, PerksOfTheLevelsBelowTheReachedOne)
{
    Persistent p;
    ExperienceState& record = p.Crew.at("piper");
    // Thresholds of "crew": 0;100;250;500;900;1400; the persona has two levels, each with its perk.
    const struct
    {
        int32_t points;
        int32_t level;
        std::size_t perks;
    } cases[] = {{0, 0, 0}, {150, 1, 1}, {300, 2, 2}, {5000, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        record.Experience["crew"] = c.points;
        EXPECT_EQ(ExperienceState::GetExperience(record, "crew"), c.points);
        EXPECT_EQ(ExperienceState::GetLevelFor(record, "crew", c.points), c.level);
        std::vector<mapped_const_string_ref> perks;
        ExperienceState::CollectPerks(record, perks);
        // Must hold before the loop, which indexes a table of two names.
        ASSERT_EQ(perks.size(), c.perks);
        const mapped_const_string_ref byLevel[] = {Name("piper_steady_hands"), Name("sharpshooter")};
        for (std::size_t i = 0; i < perks.size(); ++i)
            EXPECT_EQ(perks[i], byLevel[i]) << i;
    }
    // A track the record does not hold counts as 0 points, and an unknown track stays at level 0
    // whatever the points.
    EXPECT_EQ(ExperienceState::GetExperience(record, "absent"), 0);
    EXPECT_EQ(ExperienceState::GetLevelFor(record, "absent", 999), 0);
}

// The sections of a save after its head: the campaign and the session block.
std::vector<std::uint8_t> Sections()
{
    // Writes the campaign first and the session second, the order the section reader expects. No
    // body sections or counters follow, which the reader accepts when it is given a null body
    // pointer.
    Persistent p;
    Fill(p);
    GameSessionState session;
    session.PendingEncounter = std::make_shared<EncounterRequest>();
    session.PendingEncounter->EncounterName = "cowbot_outpost";
    OutputArchive archive(64);
    p.Write(archive);
    session.Write(archive);
    return test::BytesOf(archive);
}

// Tries each proper prefix, from no bytes up to one short of the full length. All of them must end
// in corrupt data: any other exception would escape CorruptText and fail the test, and a silent
// success would give an empty text.
TEST(SaveGame, SectionsTruncatedAnywhereAreCorruptData)
{
    const std::vector<std::uint8_t> full = Sections();
    for (std::size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        // New objects for each length, so a shorter attempt cannot leave behind state that helps a
        // longer one.
        Persistent p;
        GameSessionState session;
        InputArchive archive(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<long>(length)));
        EXPECT_FALSE(CorruptText([&] { ReadSaveSections(archive, p, session, nullptr); }).empty());
    }
}

// A changed byte may still be a valid value, such as another amount of money, so success is
// allowed. What may not happen is any other exception, for example an allocation failure caused by
// a huge damaged count.
TEST(SaveGame, SectionsWithAFlippedByteReadOrFailAsCorruptData)
{
    const std::vector<std::uint8_t> full = Sections();
    for (std::size_t i = 0; i < full.size(); ++i) {
        // The masks change the lowest bit, the top bit, which marks a continuing varint, and the
        // whole byte.
        for (std::uint8_t mask : {std::uint8_t(0x01), std::uint8_t(0x80), std::uint8_t(0xFF)}) {
            std::vector<std::uint8_t> bytes = full;
            bytes[i] ^= mask;
            Persistent p;
            GameSessionState session;
            InputArchive archive(bytes);
            try {
                ReadSaveSections(archive, p, session, nullptr);
            } catch (const InputArchive::CorruptData&) {
            } catch (const std::exception& other) {
                // Records the failure and carries on, so one run lists all the bytes that go
                // wrong.
                ADD_FAILURE() << "byte " << i << ": " << other.what();
            }
        }
    }
}

// Unlike the bare sections, a sealed file carries a checksum, so here no changed byte may pass,
// not even one that would decode to a plausible value.
TEST(SaveGame, WholeFileTruncatedOrFlippedFailsItsChecks)
{
    OutputArchive archive(64);
    archive.WriteVarUInt(1);
    // Holds the place of the checksum, which SealSaveArchive fills in once the sections are
    // written.
    archive.WriteRaw4(uint32_t{0});
    const std::vector<std::uint8_t> sections = Sections();
    archive.WriteBytes(sections.data(), static_cast<uint32_t>(sections.size()));
    SealSaveArchive(archive);
    const std::vector<std::uint8_t> file = test::BytesOf(archive);

    auto open = [](const std::vector<std::uint8_t>& bytes) {
        // The input is copied into shared storage for the opener. The extra byte is not part of
        // the input, since the true size is passed separately.
        std::shared_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size() + 1]);
        std::copy(bytes.begin(), bytes.end(), copy.get());
        return CorruptText([&] {
            std::shared_ptr<InputArchive> input;
            OpenSaveBytes(input, copy, bytes.size());
            Persistent p;
            GameSessionState session;
            ReadSaveSections(*input, p, session, nullptr);
        });
    };
    // The untouched file must pass first; otherwise the refusals below could have some other
    // cause.
    EXPECT_EQ(open(file), "");
    for (std::size_t length = 0; length < file.size(); ++length)
        EXPECT_NE(open(std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<long>(length))), "")
            << length;
    for (std::size_t i = 0; i < file.size(); ++i) {
        std::vector<std::uint8_t> bytes = file;
        // Flips one bit. In the first byte the version turns from 1 into 17 and is refused;
        // elsewhere stored and computed checksum differ, as CRC-32 detects any single-bit change.
        bytes[i] ^= 0x10;
        EXPECT_NE(open(bytes), "") << i;
    }
}

// Stands in for the running game's sections: a name and a number.
struct MarkerSections : SaveBodySections
{
    std::string name;
    std::uint32_t number = 0;

    // Read must take the two values in this same order, as nothing in the bytes names them.
    void Write(OutputArchive& archive) const override
    {
        archive.WriteString(name);
        archive.WriteVarUInt(number);
    }
    void Read(InputArchive& archive) override
    {
        name = archive.ReadString();
        number = archive.ReadVarUInt();
    }
};

// Runs with and without counters. The bytes up to the end of the body sections must equal
// campaign, session and marker written one after the other, and anything beyond them may come only
// from the counters.
TEST(SaveGame, BodySectionsSitBetweenTheSessionBlockAndTheCounters)
{
    Persistent p;
    Fill(p);
    GameSessionState session;
    MarkerSections body;
    body.name = "world";
    body.number = 300;
    for (bool counters : {false, true}) {
        SCOPED_TRACE(counters);
        OutputArchive archive(64);
        WriteSaveSections(archive, p, session, &body, counters);
        const std::vector<std::uint8_t> written = test::BytesOf(archive);

        OutputArchive head(64);
        p.Write(head);
        session.Write(head);
        std::vector<std::uint8_t> expected = test::BytesOf(head);
        const test::Bytes marker = test::Bytes().Str("world").Var(300);
        expected.insert(expected.end(), marker.data.begin(), marker.data.end());
        // Needed before the comparison below, which walks the full expected length in both
        // buffers.
        ASSERT_GE(written.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin()));
        EXPECT_EQ(written.size() > expected.size(), counters);

        Persistent loaded;
        GameSessionState loadedSession;
        MarkerSections read;
        InputArchive input(written);
        // The reader is not told whether counters were written; it has to use up the input in both
        // cases.
        ReadSaveSections(input, loaded, loadedSession, &read);
        EXPECT_EQ(read.name, "world");
        EXPECT_EQ(read.number, 300u);
        EXPECT_EQ(input.GetRemaining(), 0u);
    }
}

// Takes the bytes by value, so the caller's data stays intact, and at() throws if the position is
// beyond the end.
std::vector<std::uint8_t> Flipped(std::vector<std::uint8_t> bytes, std::size_t at)
{
    bytes.at(at) ^= 0x20;
    return bytes;
}

TEST(SaveGame, FileHeadVersionsAndChecksum)
{
    const std::vector<std::uint8_t> sections = Sections();
    // Builds a file by hand: one version byte, four checksum bytes, then the body. The checksum
    // covers the body alone, and for version 0 that includes the extra word in front of the
    // sections.
    auto file = [&](std::uint8_t version, bool extraWord) {
        test::Bytes body;
        if (extraWord)
            body.Raw(std::uint32_t{0xCAFEF00D});
        body.data.insert(body.data.end(), sections.begin(), sections.end());
        test::Bytes head;
        head.Byte(version).Raw(Crc32(static_cast<std::uint32_t>(body.data.size()), body.data.data()));
        return head.Append(body).data;
    };
    // The version is compared for accepted files alone; the zeros in the refused rows have no
    // effect.
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string error;
        std::uint32_t version;
    } cases[] = {
        {"version 1", file(1, false), "", 1},
        {"version 0 skips its word", file(0, true), "", 0},
        {"version 2", file(2, false), "Invalid version", 0},
        {"version 0 with its word changed", Flipped(file(0, true), 6), "Invalid checksum", 0},
        {"version 1 with a body byte changed", Flipped(file(1, false), 9), "Invalid checksum", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<std::uint8_t[]> copy(new std::uint8_t[c.bytes.size()]);
        std::copy(c.bytes.begin(), c.bytes.end(), copy.get());
        // A value that none of the accepted files has, so the check below fails if the opener's
        // result is not assigned.
        std::uint32_t version = 99;
        Persistent p;
        GameSessionState session;
        const std::string error = CorruptText([&] {
            std::shared_ptr<InputArchive> input;
            version = OpenSaveBytes(input, copy, c.bytes.size());
            ReadSaveSections(*input, p, session, nullptr);
        });
        EXPECT_EQ(error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(version, c.version);
            // Values from both sections are checked, which shows that reading began at the right
            // byte, with the extra word of version 0 skipped.
            EXPECT_EQ(p.Summary.PlayTime, 3725.5);
            ASSERT_NE(session.PendingEncounter, nullptr);
            EXPECT_EQ(session.PendingEncounter->EncounterName, "cowbot_outpost");
        }
    }
}

} // namespace
} // namespace qrn
