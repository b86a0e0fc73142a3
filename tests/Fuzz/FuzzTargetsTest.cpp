// The fuzz target bodies: inputs that should reach the end of their reader
// do, the checksum repair lets damaged heads through, and no input leaves
// its changes in the process-wide tables the next input reads against.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Scramble.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/GameContext.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/InertBattleMembers.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Persistence/QuestLog.h"
#include "Game/Persistence/SaveGame.h"
#include "Game/World/Actor.h"
#include "Game/World/Effect.h"
#include "Game/World/GameObject.h"
#include "Game/World/Ladder.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/World.h"
#include "fuzz/Targets/FuzzEnvironment.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts the byte that picks a target's mode or reader ahead of a text. The view carries its length,
// so zero bytes inside the text are kept.
Bytes Prefixed(std::uint8_t first, std::string_view rest)
{
    Bytes bytes{first};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// The same for binary input, such as a save taken from an archive.
Bytes Prefixed(std::uint8_t first, const Bytes& rest)
{
    Bytes bytes{first};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// Copies up to the written length, not the capacity the archive was created with, and the copy
// outlives the archive.
Bytes Written(const OutputArchive& archive)
{
    return Bytes(archive.GetData(), archive.GetData() + archive.GetLength());
}

FuzzOutcome Feed(FuzzFunction body, const Bytes& bytes)
{
    return body(bytes.data(), bytes.size());
}

// Finds the first byte that makes FuzzDefinitions read documents of the given class: the class's
// index in the target lines. Looking it up by name keeps the tests right when lines are added or
// reordered. The index has to fit one byte.
std::uint8_t SelectorOf(std::string_view className)
{
    const std::span<const CatalogueEntry* const> lines = DefinitionTargetLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (className == lines[i]->className)
            return static_cast<std::uint8_t>(i);
    }
    // ASSERT macros need a function returning void, so the failure is recorded and 0 returned; the
    // test runs on but is marked failed.
    ADD_FAILURE() << "No fuzzed catalogue line " << className;
    return 0;
}

// Gets the shared environment before each test body, because several tests read the definition
// tables before they feed their first input.
class FuzzTargetsTest : public ::testing::Test
{
protected:
    void SetUp() override { FuzzEnvironment::Get(); }
};

// Notes the pointer, ammo and table size first, then feeds a document that would change all three
// kinds of thing: an existing entry, the number of entries and the loot tables.
TEST_F(FuzzTargetsTest, DefinitionDocumentsLeaveTheLoadedTablesAsTheyWere)
{
    const DefinitionTable<WeaponDefinition>& weapons = TableOf<WeaponDefinition>();
    const WeaponDefinition* pistol = weapons.Find("pistol");
    ASSERT_NE(pistol, nullptr);
    const int32_t ammo = pistol->Ammo;
    const std::size_t count = weapons.size();
    // The first weapon overrides pistol with 99 rounds; the second is new and brings a loot table
    // of its own. An accepted result shows that both were really read before being undone.
    const Bytes document =
        Prefixed(SelectorOf("WeaponDefinition"),
                 "<WeaponDefinitions>"
                 "<Weapon Override=\"true\"><Name>pistol</Name><Ammo>99</Ammo></Weapon>"
                 "<Weapon><Name>fuzz_new</Name><Loot><Table Name=\"fuzz\" Tier=\"1\"/></Loot></Weapon>"
                 "</WeaponDefinitions>");

    EXPECT_EQ(Feed(FuzzDefinitions, document), FuzzOutcome::Accepted);

    // Compares addresses, not contents: a pointer to a definition taken before the input must
    // still be the one the table gives out.
    EXPECT_EQ(weapons.Find("pistol"), pistol);
    EXPECT_EQ(pistol->Ammo, ammo);
    EXPECT_EQ(weapons.size(), count);
    EXPECT_FALSE(weapons.Contains("fuzz_new"));
    // The registry built from the document is rebuilt from the sample tables.
    ASSERT_NE(ItemRegistry::Find("pistol"), nullptr);
    // An item that kept the document's weapon would point at a definition that is gone.
    EXPECT_EQ(ItemRegistry::Find("pistol")->Weapon, pistol);
    EXPECT_EQ(ItemRegistry::Find("fuzz_new"), nullptr);
    EXPECT_EQ(LootTables::Get().count("fuzz"), 0u);
}

TEST_F(FuzzTargetsTest, BrokenDefinitionDocumentsAreRefusedNotThrown)
{
    const std::uint8_t weapons = SelectorOf("WeaponDefinition");
    // Three ways to fail: nothing to parse, elements left open, and a well-formed override of a
    // weapon that does not exist. Throwing out of the body would fail the test as well.
    for (const char* text : {"", "<WeaponDefinitions><Weapon>",
                             "<WeaponDefinitions><Weapon Override=\"true\">"
                             "<Name>no_such_weapon</Name></Weapon></WeaponDefinitions>"})
        EXPECT_EQ(Feed(FuzzDefinitions, Prefixed(weapons, text)), FuzzOutcome::Refused) << text;
}

TEST_F(FuzzTargetsTest, ScrambledAchievementsLoadAndTheSampleOnesComeBack)
{
    const DefinitionTable<AchievementCounterDefinition>& counters = TableOf<AchievementCounterDefinition>();
    const AchievementCounterDefinition* kills = counters.Find("kills");
    ASSERT_NE(kills, nullptr);
    // This target takes the plain document with no leading byte, unlike the definition target.
    const std::string document = "<AchievementDefinitions><Counter><Name>fuzz_counter</Name>"
                                 "<TrackSpan>profile</TrackSpan></Counter></AchievementDefinitions>";

    EXPECT_EQ(FuzzDat(reinterpret_cast<const std::uint8_t*>(document.data()), document.size()), FuzzOutcome::Accepted);

    // The address taken before the input must still be the table's entry.
    EXPECT_EQ(counters.Find("kills"), kills);
    EXPECT_FALSE(counters.Contains("fuzz_counter"));
    // The achievement states point at the sample definitions again.
    Achievements::UpdateCounter("fuzz_counter", 5, true, false);
    // Updating a counter that no definition names creates nothing, so it reads 0.
    EXPECT_EQ(Achievements::GetCounterValue("fuzz_counter"), 0);
    Achievements::UpdateCounter("kills", 5, true, false);
    EXPECT_EQ(Achievements::GetCounterValue("kills"), 5);
    // Counter values are shared by the whole process; without this the 5 kills would still be
    // there for the tests that follow.
    FuzzEnvironment::Get().ResetAchievements();
}

// A save as the game writes it, without the counters.
Bytes SampleSave()
{
    auto persistent = std::make_unique<Persistent>();
    // Takes the name of a loaded difficulty, so the save refers to a definition that exists.
    persistent->Summary.DifficultyName = TableOf<DifficultyDefinition>().At(0).Name.str();
    OutputArchive archive(1024);
    archive.WriteVarUInt(1);
    // Four zero bytes keep room for the checksum, at offsets 1 to 4 behind the one-byte version.
    // The order of writes from here on is the order of the save format.
    archive.WriteRaw4(std::uint32_t{0});
    persistent->Write(archive);
    GameSessionState().Write(archive);
    // Has to come last: the checksum is worked out from the bytes already in the archive.
    SealSaveArchive(archive);
    return Written(archive);
}

// With 0 in front the save is read as it stands; with 1 its checksum is worked out anew first. The
// same damaged bytes are therefore refused under one and accepted under the other.
TEST_F(FuzzTargetsTest, AnOddFirstByteRepairsTheSaveChecksum)
{
    const Bytes save = SampleSave();
    EXPECT_EQ(Feed(FuzzSave, Prefixed(0, save)), FuzzOutcome::Accepted);
    Bytes damaged = save;
    // XOR with a nonzero value is sure to change the byte, whatever it held.
    damaged[2] ^= 0x5A; // inside the checksum slot after the one-byte version
    EXPECT_EQ(Feed(FuzzSave, Prefixed(0, damaged)), FuzzOutcome::Refused);
    EXPECT_EQ(Feed(FuzzSave, Prefixed(1, damaged)), FuzzOutcome::Accepted);
    damaged.back() ^= 0x5A; // the repair is over the bytes as they are
    EXPECT_EQ(Feed(FuzzSave, Prefixed(0, damaged)), FuzzOutcome::Refused);
}

// Uses a save of a running game, and damages or shortens it with and without the checksum repair.
TEST_F(FuzzTargetsTest, AGameSaveLoadsWholeOrTakesTheBrokenProfilePath)
{
    RegisterSequenceTypes();
    const Bytes save = WriteRunningGameSave(std::string(), 0);
    // More than five bytes also keeps the offsets below in range: for 6 bytes the damaged index is
    // 3 and the cut leaves 3.
    ASSERT_GT(save.size(), 5u);
    EXPECT_EQ(Feed(FuzzGame, Prefixed(0, save)), FuzzOutcome::Accepted);
    Bytes damaged = save;
    damaged[save.size() / 2] ^= 0x5A;
    // The checksum is left alone here, so it no longer matches the changed middle byte.
    EXPECT_EQ(Feed(FuzzGame, Prefixed(0, damaged)), FuzzOutcome::Refused);
    // Resealed, the damaged body is read further; whatever it holds, no finding.
    Feed(FuzzGame, Prefixed(1, damaged));
    // Fed with the repair on, so the checksum fits the shortened bytes and the refusal has to come
    // from the reader running out of data.
    Bytes cut(save.begin(), save.begin() + static_cast<std::ptrdiff_t>(save.size() - 3));
    EXPECT_EQ(Feed(FuzzGame, Prefixed(1, cut)), FuzzOutcome::Refused);
    EXPECT_TRUE(FuzzEnvironment::Get().ReadSaveFile(ProfileSaveFileName(0)).empty()) << "nothing left behind";
}

// Feeds graphs without a leading byte, so offsets into the graph are offsets into the input.
TEST_F(FuzzTargetsTest, AScriptGraphReadsWholeOrIsRefused)
{
    const Bytes graph = WriteSampleScriptGraph(false);
    EXPECT_EQ(Feed(FuzzScript, WriteSampleScriptGraph(true)), FuzzOutcome::Accepted);
    EXPECT_EQ(Feed(FuzzScript, graph), FuzzOutcome::Accepted);
    // One byte is the smallest possible cut, so even the last field read has to check for the end
    // of the data.
    EXPECT_EQ(Feed(FuzzScript, Bytes(graph.begin(), graph.end() - 1)), FuzzOutcome::Refused);
    Bytes unknown = graph;
    // Replacing a byte in place leaves the lengths in the graph valid; what fails is the lookup of
    // the name.
    unknown[3] = 'X'; // the first type name, "Always", no longer names a type
    EXPECT_EQ(Feed(FuzzScript, unknown), FuzzOutcome::Refused);

    // Game nodes read their own blocks; a cut one is refused.
    const Bytes game = WriteSampleGameScriptGraph();
    EXPECT_EQ(Feed(FuzzScript, game), FuzzOutcome::Accepted);
    EXPECT_EQ(Feed(FuzzScript, Bytes(game.begin(), game.end() - 1)), FuzzOutcome::Refused);
}

// Lets the game write a real progress file, then feeds it once as written and once unscrambled,
// each under the first byte that suits it.
TEST_F(FuzzTargetsTest, ProgressFilesAreReadScrambledOrSealedFromPlainBytes)
{
    Achievements::UpdateCounter("kills", 7, true, false);
    Achievements::WriteProgressFile();
    // The bytes are copied out before the counters are reset, so the reset cannot affect what is
    // fed below.
    const Bytes written = FuzzEnvironment::Get().ReadSaveFile(kProgressFile);
    FuzzEnvironment::Get().ResetAchievements();
    ASSERT_FALSE(written.empty());
    Bytes plain = written;
    // Running the keystream over the scrambled bytes gives the plain ones back, so the same call
    // works in both directions.
    ApplyKeystream(kProgressFileSeed, plain.data(), plain.size());

    EXPECT_EQ(Feed(FuzzProgress, Prefixed(0, written)), FuzzOutcome::Accepted);
    EXPECT_EQ(Feed(FuzzProgress, Prefixed(1, plain)), FuzzOutcome::Accepted);
    // Plain bytes under 0 are taken for a scrambled file and do not pass, which shows that the
    // first byte decides how they are read.
    EXPECT_EQ(Feed(FuzzProgress, Prefixed(0, plain)), FuzzOutcome::Refused);
    // Each input starts from fresh counters.
    EXPECT_EQ(Achievements::GetCounterValue("kills"), 0);
}

// Even an empty quest log writes some bytes, which is enough to tell the readers apart and to cut
// one off.
TEST_F(FuzzTargetsTest, RecordsArePickedByTheFirstByte)
{
    QuestLog quests;
    OutputArchive archive(256);
    quests.Write(archive);
    const Bytes log = Written(archive);
    EXPECT_EQ(Feed(FuzzRecords, Prefixed(1, log)), FuzzOutcome::Accepted);
    // Large first bytes lead to a reader too: the log's bytes are accepted under 9 as they are
    // under 1.
    EXPECT_EQ(Feed(FuzzRecords, Prefixed(9, log)), FuzzOutcome::Accepted);
    // The same bytes are no crew inventory, and a cut log is refused.
    EXPECT_EQ(Feed(FuzzRecords, Prefixed(2, log)), FuzzOutcome::Refused);
    EXPECT_EQ(Feed(FuzzRecords, Prefixed(1, Bytes(log.begin(), log.end() - 1))), FuzzOutcome::Refused);
}

// A first byte of 0 feeds the text as setting declarations, 1 as the file of stored values. Both
// are XML with the same root, so the byte alone tells them apart.
TEST_F(FuzzTargetsTest, SettingsDeclarationsAndStoredValues)
{
    const char* declarations = "<Settings><Setting Key=\"Fuzz.Count\" Description=\"\" Type=\"int\" DefaultValue=\"3\" "
                               "Persistence=\"persistent\" Visibility=\"public\"/></Settings>";
    EXPECT_EQ(Feed(FuzzSettings, Prefixed(0, declarations)), FuzzOutcome::Accepted);
    EXPECT_EQ(Feed(FuzzSettings, Prefixed(0, "<Settings><Setting")), FuzzOutcome::Refused);
    EXPECT_EQ(Feed(FuzzSettings, Prefixed(1, "<Settings><Setting Key=\"Screen.Fullscreen\" Value=\"1\"/></Settings>")),
              FuzzOutcome::Accepted);
    EXPECT_EQ(Feed(FuzzSettings, Prefixed(1, "<Settings><Setting")), FuzzOutcome::Refused);
    // Rates past the frame loop's bounds read and are clamped; a damaged file is kept and read as
    // far as it goes, and neither copy outlives the input.
    EXPECT_EQ(Feed(FuzzSettings, Prefixed(1, "<Settings><Setting Key=\"System.UpdatesPerSecond\" Value=\"2e9\"/>"
                                             "<Setting Key=\"System.MinFramesPerSecond\" Value=\"-10\"/></Settings>")),
              FuzzOutcome::Accepted);
    EXPECT_EQ(Feed(FuzzSettings, Prefixed(1, "<Settings><Setting Key=\"System.UpdatesPerSecond\" Value=\"-60\"/><Se")),
              FuzzOutcome::Refused);
    // An empty file of stored values counts as damaged, not as a file without settings.
    EXPECT_EQ(Feed(FuzzSettings, Prefixed(1, "")), FuzzOutcome::Refused);
    // Left in place, either file could be read by the next input, and its result would then depend
    // on what ran before.
    EXPECT_TRUE(FuzzEnvironment::Get().ReadSaveFile("settings.xml.broken").empty());
    EXPECT_TRUE(FuzzEnvironment::Get().ReadSaveFile("settings.xml").empty());
}

TEST_F(FuzzTargetsTest, StringTablesLoadUnlessEmpty)
{
    // A tab parts the key from its text, and a newline ends the entry.
    const std::string table = "greeting\tHello %1%\n";
    EXPECT_EQ(FuzzStrings(reinterpret_cast<const std::uint8_t*>(table.data()), table.size()), FuzzOutcome::Accepted);
    // An empty file is no table, so even the fallback language is missing.
    EXPECT_EQ(FuzzStrings(nullptr, 0), FuzzOutcome::Refused);
}

TEST_F(FuzzTargetsTest, WorldFilesAreReadOrRefused)
{
    // Takes a view, so that literals with zero bytes can be passed with an explicit length.
    const auto feed = [](FuzzFunction body, std::string_view text) {
        return body(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    EXPECT_EQ(feed(FuzzTileset, "<T><Tiles><Tile Name=\"a\" Slope=\"FloorUp\"/></Tiles></T>"), FuzzOutcome::Accepted);
    // The tile has no attributes at all, not even a name.
    EXPECT_EQ(feed(FuzzTileset, "<T><Tiles><Tile/></Tiles></T>"), FuzzOutcome::Refused);
    EXPECT_EQ(feed(FuzzTileset, "<T><Tiles>"), FuzzOutcome::Refused);
    // The size 2 1 fits the tiles given: one row of two numbers.
    EXPECT_EQ(feed(FuzzPatchset, "<L><Name>n</Name><Areas><Area><Name>a</Name><Layers><TileLayer>"
                                 "<TileMapSize>2 1</TileMapSize><Tiles><Row>1 2</Row></Tiles></TileLayer></Layers>"
                                 "</Area></Areas></L>"),
              FuzzOutcome::Accepted);
    // 100000 times 100000 is 10,000,000,000 tiles, more than 32 bits can count. The size has to be
    // refused, not allocated.
    EXPECT_EQ(feed(FuzzPatchset, "<L><Name>n</Name><Areas><Area><Name>a</Name><Layers><TileLayer>"
                                 "<TileMapSize>100000 100000</TileMapSize></TileLayer></Layers></Area></Areas></L>"),
              FuzzOutcome::Refused);
    EXPECT_EQ(feed(FuzzTileMap, ""), FuzzOutcome::Refused);
    // Without the length of 4 the view would end at the first zero and repeat the empty case
    // above.
    EXPECT_EQ(feed(FuzzTileMap, std::string_view("\0\0\0\0", 4)), FuzzOutcome::Refused);
    EXPECT_EQ(feed(FuzzEntity, ""), FuzzOutcome::Refused);
    // Each class byte over a plain game object's block: the door and loot parts are missing.
    OutputArchive written(128);
    // One block serves three class bytes; it is complete for class 0 alone, since the other two
    // expect more after it.
    GameObject(0, std::make_shared<GameObjectDefinition>()).Write(written);
    for (std::uint8_t kind : {0, 1, 2}) {
        std::string input(1, static_cast<char>(kind));
        input.append(reinterpret_cast<const char*>(written.GetData()), written.GetLength());
        EXPECT_EQ(feed(FuzzEntity, input), kind == 0 ? FuzzOutcome::Accepted : FuzzOutcome::Refused) << int(kind);
    }
    // The other saved classes, each under its own class byte: whole it reads, one byte short it is refused.
    const auto block = [](std::uint8_t kind, const Entity& entity) {
        // Builds an input the way the target reads it: the class byte, then what the entity's own
        // Write produces.
        OutputArchive archive(128);
        entity.Write(archive);
        std::string input(1, static_cast<char>(kind));
        input.append(reinterpret_cast<const char*>(archive.GetData()), archive.GetLength());
        return input;
    };
    ShapeObject shape(ShapeObject::kRectangle);
    // Gives the name a value, so that the block carries a string with content; the effect's event
    // below does the same.
    shape.name = "zone";
    Effect effect(std::make_shared<EffectDefinition>());
    effect.onEvent = "alarm";
    // A unit with a perk and an action of the sample bundle.
    Actor actor(std::make_shared<ActorDefinition>());
    actor.perks.push_back(PerkData::Create(mapped_const_string_ref::Intern("sharpshooter")));
    actor.actions.push_back(Action::Create(mapped_const_string_ref::Intern("shoot")));
    // Both are checked before the actor is written, so a name missing from the sample bundle shows
    // up here and not as a refused block.
    ASSERT_NE(actor.perks[0], nullptr);
    ASSERT_NE(actor.actions[0], nullptr);
    const std::string blocks[] = {
        block(3, PhysicalObject(std::make_shared<PhysicalObjectDefinition>())),
        block(4, Ladder()),
        block(5, shape),
        block(6, effect),
        block(7, actor),
    };
    for (const std::string& input : blocks) {
        // The class byte is printed as a number, because as a char it would be an unreadable
        // control character.
        EXPECT_EQ(feed(FuzzEntity, input), FuzzOutcome::Accepted) << int(input[0]);
        EXPECT_EQ(feed(FuzzEntity, std::string_view(input).substr(0, input.size() - 1)), FuzzOutcome::Refused)
            << int(input[0]);
    }
    // The world records after the entity classes: a reward list of one entry, then the camera move
    // of the space map; a bad entry version or bool byte is refused.
    const std::string reward("\x08\x00\x01\x00\x01x\x05\x00\x00\x00\x02\x00\x00\x00", 14);
    EXPECT_EQ(feed(FuzzEntity, reward), FuzzOutcome::Accepted);
    std::string badReward = reward;
    // Offset 3 is the version of the list's single entry, counted with the class byte at 0.
    badReward[3] = 1;
    EXPECT_EQ(feed(FuzzEntity, badReward), FuzzOutcome::Refused);
    // The terms are the sizes of the parts in order, starting with the class byte: 37 bytes in
    // all, zero except for the class set below.
    std::string camera(1 + 1 + 2 + 16 + 16 + 1, '\0');
    camera[0] = 9;
    EXPECT_EQ(feed(FuzzEntity, camera), FuzzOutcome::Accepted);
    // Offset 2 is the first of the two bool bytes, after the class byte and one more. 2 is neither
    // false nor true.
    camera[2] = 2;
    EXPECT_EQ(feed(FuzzEntity, camera), FuzzOutcome::Refused);
}

TEST_F(FuzzTargetsTest, FontFilesReadCutOrAreRefusedForCountsTheyCannotHold)
{
    FontFileData font;
    font.pageName = "p";
    // One glyph and one kerning pair, the letter with itself, so both lists have something to
    // read.
    font.glyphs = {{'A', 0, 0, 4, 4, 0, 0, 5}};
    font.kerning = {{KerningKey('A', 'A'), -1.0f}};
    const Bytes whole = WriteFontData(font, "test");
    EXPECT_EQ(Feed(FuzzFont, whole), FuzzOutcome::Accepted);
    // A cut file is not refused as such: the first four bytes alone pass. One byte short of whole,
    // the data no longer holds what its counts promise.
    EXPECT_EQ(Feed(FuzzFont, Bytes(whole.begin(), whole.begin() + 4)), FuzzOutcome::Accepted);
    EXPECT_EQ(Feed(FuzzFont, Bytes(whole.begin(), whole.end() - 1)), FuzzOutcome::Refused);
}

TEST_F(FuzzTargetsTest, TextureRulesAreReadOrRefusedAndTheSampleRulesComeBack)
{
    std::string sample;
    FileHandler::ReadText("Definitions/textures.xml", sample);
    // Makes sure the sample was really read; otherwise the comparison at the end could pass with
    // two empty strings.
    ASSERT_NE(sample.find("<TextureDefinitions>"), std::string::npos);
    // The patterns overlap on purpose: read as wildcards, three of the four fit a name like abcd,
    // namely *, a* and abc*.
    const std::string_view rules = "<TextureDefinitions><Rule Pattern=\"*\"/><Rule Pattern=\"a\"/>"
                                   "<Rule Pattern=\"a*\"/><Rule Pattern=\"abc*\"/></TextureDefinitions>";
    EXPECT_EQ(Feed(FuzzTextureRules, Bytes(rules.begin(), rules.end())), FuzzOutcome::Accepted);
    const std::string_view broken = "<TextureDefinitions><Rule";
    EXPECT_EQ(Feed(FuzzTextureRules, Bytes(broken.begin(), broken.end())), FuzzOutcome::Refused);
    // Read again after an accepted and a refused input, so neither may leave its own rules in
    // place of the sample file.
    std::string after;
    FileHandler::ReadText("Definitions/textures.xml", after);
    EXPECT_EQ(after, sample);
}

TEST_F(FuzzTargetsTest, AtlasFilesArePickedByTheFirstByteAndReplacedByTheNextInput)
{
    using namespace std::string_literals;
    // The s suffix keeps the whole literal, including the zero byte that parts the input into two
    // files. The name b stands under :two, which is what the lookup below expects.
    EXPECT_EQ(Feed(FuzzAtlas, Prefixed(0, ":one\nUI/a = 1\n\0:two\nb\n"s)), FuzzOutcome::Accepted);
    {
        // Created after the input was fed, so it sees the atlas files that input left behind.
        TextureHandler handler;
        std::string_view atlas;
        ASSERT_TRUE(handler.FindAtlasName("b", atlas));
        EXPECT_EQ(atlas, "two");
    }
    // The line "bad" has no coordinates, yet the input is accepted: a malformed line does not
    // refuse the file.
    EXPECT_EQ(Feed(FuzzAtlas, Prefixed(1, "2\0a = 1 2 3 4\nbad\n"s)), FuzzOutcome::Accepted);
    {
        // The maps of the input before are gone.
        TextureHandler handler;
        std::string_view atlas;
        // The name b was found after the first input, so finding it here would mean old files had
        // stayed.
        EXPECT_FALSE(handler.FindAtlasName("b", atlas));
    }
    EXPECT_EQ(Feed(FuzzAtlas, Prefixed(2, "atlases:\natlas.png\n\0a = 1 2 3 4\n"s)), FuzzOutcome::Accepted);
    // An atlas the list names without its description.
    EXPECT_EQ(Feed(FuzzAtlas, Prefixed(2, "atlases:\nmissing\n"s)), FuzzOutcome::Refused);
    // With no bytes there is no first byte to pick a kind by.
    EXPECT_EQ(Feed(FuzzAtlas, Bytes()), FuzzOutcome::Refused);
}

// A battle whose world state holds several bindings reads back although its second writing may
// order them differently; a battle cut short or holding a projectile is refused.
TEST_F(FuzzTargetsTest, SavedBattlesReadBackOrAreRefused)
{
    World world(nullptr);
    InertBattleMembers members;
    // The simulator is built on the world and the members' ports, so it is declared after both and
    // destroyed before them.
    Simulator simulator(world, members.Ports());
    // Key 1 is bound to 101, and so on up to key 20 and 120. Several bindings are needed for their
    // order to be able to differ.
    for (std::int32_t key = 1; key <= 20; ++key)
        world.entityBindings[key] = {key + 100, mapped_const_string_ref::Intern("hand")};
    simulator.GetEntitySimulator().SpawnLadder({0.0f, 0.0f}, 2);
    OutputArchive state(256);
    // The world is saved twice: alone here, as the start of the projectile case, and below
    // followed by the entities.
    world.Save(state);
    OutputArchive archive(256);
    world.Save(archive);
    // Entities come after the world state; the battle target reads them in that order.
    simulator.GetEntitySimulator().SaveEntities(archive);
    const Bytes whole = Written(archive);
    EXPECT_EQ(Feed(FuzzBattle, whole), FuzzOutcome::Accepted);
    EXPECT_EQ(Feed(FuzzBattle, Bytes(whole.begin(), whole.end() - 1)), FuzzOutcome::Refused);
    Bytes projectile = Written(state);
    // Handwritten bytes stand where the entity block would be, behind a valid world state. The
    // refusal is thus down to the entities.
    projectile.insert(projectile.end(), {0, 9, 0, 0, 0, 1, 4, 0});
    EXPECT_EQ(Feed(FuzzBattle, projectile), FuzzOutcome::Refused);
}

TEST_F(FuzzTargetsTest, LayoutNamesAgreeWithTheTargetsOwnWalk)
{
    // Names with "__" are accepted, the rest refused; every one passes the target's checks
    // (a finding would throw), including separators run together and a zero byte.
    const struct
    {
        // A view with a length, since one of the names contains zero bytes.
        std::string_view name;
        FuzzOutcome outcome;
    } cases[] = {
        {"button_ok__action$menu_ok__extra", FuzzOutcome::Accepted},
        {"item__key$first__key$second", FuzzOutcome::Accepted},
        {"a___b", FuzzOutcome::Accepted},
        {"____", FuzzOutcome::Accepted},
        {"x__$__", FuzzOutcome::Accepted},
        {std::string_view("n\0__k$\0v", 9), FuzzOutcome::Accepted},
        {"indicator_x__action$a_OR_b_AND_c__scale$big__labelalign$w", FuzzOutcome::Accepted},
        {"indicator_x__scale$1e39__labelalign$", FuzzOutcome::Accepted},
        {"key$one$two", FuzzOutcome::Refused},
        {"", FuzzOutcome::Refused},
        {"nw", FuzzOutcome::Refused},
    };
    // Besides the separators, the contents do not decide: a scale of 1e39 is past the largest
    // float, about 3.4e38, and that name is still accepted.
    for (const auto& c : cases)
        EXPECT_EQ(FuzzLayoutName(reinterpret_cast<const std::uint8_t*>(c.name.data()), c.name.size()), c.outcome)
            << c.name;
}

// A first byte of 0 reads the bank alone, 1 reads it after the sample base bank. Groups carry over
// from the base, so a later bank depends on it and a second base collides with it.
TEST_F(FuzzTargetsTest, SoundBanksAreReadAloneOrAfterTheSampleBaseBank)
{
    std::string base;
    std::string later;
    FileHandler::ReadText("Audio/sounds.xml", base);
    FileHandler::ReadText("Audio/sounds_ui.xml", later);
    // An empty sample would make the cases below fail for a reason that has nothing to do with the
    // target.
    ASSERT_FALSE(base.empty());
    ASSERT_FALSE(later.empty());
    // A complete small bank that defines the group its cue uses. It names the file a twice and
    // gives a volume range running downwards, 0.2-0.1, and is accepted with both.
    const std::string own = "<B><Groups><G><Name>g</Name><MaxSimultaneousSounds>1</MaxSimultaneousSounds>"
                            "<SoundsAreInterruptible>0</SoundsAreInterruptible></G></Groups><AudioCues>"
                            "<C Name=\"s\" Group=\"g\" SampleSelectionMethod=\"shuffle\"><S File=\"a\"/>"
                            "<S File=\"a\"/><S File=\"b\" Volume=\"0.2-0.1\"/></C></AudioCues></B>";
    const struct
    {
        const char* what;
        // Holds the first byte as well, which is why the last case can leave it out.
        Bytes bytes;
        FuzzOutcome outcome;
    } cases[] = {
        {"base alone", Prefixed(0, base), FuzzOutcome::Accepted},
        {"later bank after the base", Prefixed(1, later), FuzzOutcome::Accepted},
        {"later bank without the base's groups", Prefixed(0, later), FuzzOutcome::Refused},
        {"base twice: its groups repeat", Prefixed(1, base), FuzzOutcome::Refused},
        {"own bank", Prefixed(0, own), FuzzOutcome::Accepted},
        // Each input starts from empty tables: the same groups again are no repeat.
        {"own bank again", Prefixed(0, own), FuzzOutcome::Accepted},
        {"cut short", Prefixed(0, own.substr(0, own.size() / 2)), FuzzOutcome::Refused},
        {"nothing", Bytes{}, FuzzOutcome::Refused},
    };
    // The cases run in order in one process, so a group kept from one input would turn the
    // repeated own bank into a refusal.
    for (const auto& c : cases)
        EXPECT_EQ(Feed(FuzzSoundBank, c.bytes), c.outcome) << c.what;
}

} // namespace
} // namespace qrn::fuzz
