// Damaged files of every kind the game reads, each through the loader the game reads it with: a
// file either stops its load with an error that names the file and what is wrong, or the load goes
// on with a warning that names them and a sound value in place of the damage. None may hang, abort
// or allocate past what the file holds (the sanitized build and the test's time-out watch for that).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Audio/SoundBank.h"
#include "Framework/Code/Common/Audio/SoundFile.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Effects/IrcTextureResolver.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Engine/FrameLoop.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "Framework/Code/Common/Input/InputContext.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/CommandLine.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Space/SpaceMapAsset.h"
#include "Game/Space/SpaceMapGraph.h"
#include "Game/World/Patchset.h"
#include "Game/World/Tileset.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/Space/SpaceFixture.h"

namespace qrn {
namespace hostile_files_test {

// The loader a file goes through, as the game calls it.
enum class Loader
{
    Encounters, // Definitions/encounters.xml into the encounter table
    Actors,     // Definitions/actors.xml into the actor table
    Loot,       // Definitions/loot.xml, then the item registry built over it
    Patchset,   // a level file of Patchsets/
    Tileset,    // a tileset of Tilesets/
    SpriteSet,  // a sprite set folder's spriteset.dat, read and linked
    Font,       // a .fnt file
    Character,  // an .irc character
    Particles,  // a .pe particle file
    SoundBank,  // a bank of Audio/
    Sample,     // a WAV or Ogg sample
    SpaceMap,   // a territory's .ge graph
    Controls,   // the player's controls.cfg
    Settings,   // the player's settings.xml
};

// The test reads these as demands. Error needs an exception; Warning needs the load to finish
// without one; Quiet needs that and an empty log. The Quiet row keeps the others honest, since a
// loader that complained about sound files too would otherwise pass.
enum class Outcome
{
    Error,   // the load stops with an error
    Warning, // the load goes on and says what it passed over
    Quiet,   // a whole file, for the rows beside it: the load goes on and says nothing
};

// One damaged file and what must come of it. A new case for a known loader needs only a new row,
// as the writing, loading, judging and removing are the same for all of them.
struct Row
{
    const char* what;
    Loader loader;
    // This is both where the bytes are written and, for most loaders, the path they are given.
    // Controls and settings are opened under fixed names, so their rows must use controls.cfg and
    // settings.xml. A space map is loaded by its bare name, so its row must lie in SpaceMaps/ and
    // end in .ge.
    std::string path; // under the content folder; controls and settings: under the save folder
    // May hold zero bytes. A literal with zeros inside needs its length given, as the WAV header
    // row does with 16, or the string would end at the first zero.
    std::string bytes;
    Outcome outcome;
    // For a Warning row the pieces must stand together in one log line. With no pieces, such a row
    // asks only that the load comes to its end without an exception.
    std::vector<std::string> says; // pieces the error, or one warning, holds; the file is the first
};

std::string Bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int value : values)
        text.push_back(static_cast<char>(value));
    return text;
}

// Bytes of no format, the same on every run.
std::string Garbage(std::size_t size, std::uint32_t seed)
{
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
        // platform. The top byte is used because the low bits of such a generator repeat after
        // short periods. Seed 1 becomes 1015568748, whose top byte is 60, the character '<', so
        // the encounters file of garbage even begins like XML. The rows use different seeds to get
        // different bytes.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// A whole, well-formed file around one encounter, so that the body is the only thing wrong with
// it. The name "raid" is what the rows look for in the messages.
std::string Encounter(const std::string& body)
{
    return "<EncounterDefinitions><Encounter><Name>raid</Name>" + body + "</Encounter></EncounterDefinitions>";
}

// Takes finished elements and not a single body, because the row with two templates naming each
// other needs two actors in one file.
std::string Actors(const std::string& elements)
{
    return "<ActorDefinitions>" + elements + "</ActorDefinitions>";
}

std::string Actor(const std::string& name, const std::string& body)
{
    return "<Actor><Name>" + name + "</Name>" + body + "</Actor>";
}

// Puts the layer in an area named "deck". The tile layer rows expect that name together with the
// layer's own, so a change here has to be made in their expected pieces too.
std::string Level(const std::string& layer)
{
    return "<Level><Name>bad</Name><Areas><Area><Name>deck</Name><Layers>" + layer + "</Layers></Area></Areas></Level>";
}

// Size and rows are passed in separately and not compared, which lets a row contradict itself: "3
// 2" promises three numbers in each of two rows, while its first row holds only two.
std::string TileLayer(const std::string& size, const std::string& rows)
{
    return "<TileLayer><Name>Hull</Name><Depth>0</Depth><Tileset>Tilesets/bar.xml</Tileset><TileMapSize>" + size +
           "</TileMapSize><Tiles>" + rows + "</Tiles></TileLayer>";
}

std::string TilesetXml(const std::string& tiles)
{
    return "<Tileset><TileSize>120 60</TileSize><Tiles>" + tiles + "</Tiles></Tileset>";
}

std::string Bank(const std::string& body)
{
    return "<SoundBank>" + body + "</SoundBank>";
}

// Reads the controls from the source tree when the table is built, so the Quiet row tests the
// present contents and not a copy that could fall behind. Binary mode keeps the line ends as they
// are. A file that cannot be opened gives an empty string here and no error.
std::string ShippedControls()
{
    std::ifstream in(std::string(QRN_SOURCE_DIR) + "/Content/Config/default_controls.cfg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The table is built once, on the first call, and lives until the program ends, so the reference
// stays good. Rows may stand in any order, because Load resets the shared state before running
// each.
const std::vector<Row>& Rows()
{
    // Several values are picked to slip past a simple check. A map of -10 x -13 has a positive
    // product, 130, so testing the area alone would let it through. One of 100000 x 100000 has
    // 10000000000 tiles, more than 32 bits can count. The life of 1e999 is beyond the range of a
    // double. The crew limits cover both ends: -3 is raised to 1 and two billion is cut to 32.
    static const std::vector<Row> rows =
        {
            // Definitions.
            {"an encounters file cut short",
             Loader::Encounters,
             "Definitions/encounters.xml",
             "<EncounterDefinitions><Encounter><Name>raid</Name><CharacterLi",
             Outcome::Error,
             {"Definitions/encounters.xml", "Could not load EncounterDefinitions"}},
            {"an encounters file of no XML",
             Loader::Encounters,
             "Definitions/encounters.xml",
             Garbage(200, 1),
             Outcome::Error,
             {"Definitions/encounters.xml", "Could not load EncounterDefinitions"}},
            {"a crew limit below one",
             Loader::Encounters,
             "Definitions/encounters.xml",
             Encounter("<CharacterLimit>-3</CharacterLimit>"),
             Outcome::Warning,
             {"Definitions/encounters.xml: Encounter 'raid'", "CharacterLimit -3 admits no crew; 1 is used"}},
            {"a crew limit of two billion",
             Loader::Encounters,
             "Definitions/encounters.xml",
             Encounter("<CharacterLimit>2000000000</CharacterLimit>"),
             Outcome::Warning,
             {"Definitions/encounters.xml: Encounter 'raid'", "CharacterLimit 2000000000", "32 is used"}},
            {"a crew limit that is no number (it reads as 0)",
             Loader::Encounters,
             "Definitions/encounters.xml",
             Encounter("<CharacterLimit>many</CharacterLimit>"),
             Outcome::Warning,
             {"Definitions/encounters.xml: Encounter 'raid'", "CharacterLimit 0 admits no crew; 1 is used"}},
            {"a reinforcement tier without its units",
             Loader::Encounters,
             "Definitions/encounters.xml",
             Encounter("<Reinforcements><Tier Tier=\"1\" RoundUnits=\"1\"/></Reinforcements>"),
             Outcome::Error,
             {"Definitions/encounters.xml", "Encounter definition 'raid'", "StartUnits"}},
            {"an unknown direction mode",
             Loader::Actors,
             "Definitions/actors.xml",
             Actors(Actor("grunt", "<DirectionMode>sideways_wobble</DirectionMode>")),
             Outcome::Warning,
             {"Definitions/actors.xml: Actor 'grunt'", "DirectionMode 'sideways_wobble' is no known word"}},
            {"a template naming nothing",
             Loader::Actors,
             "Definitions/actors.xml",
             Actors(Actor("grunt", "<Template>nobody</Template>")),
             Outcome::Warning,
             {"Definitions/actors.xml: Actor 'grunt'", "Template 'nobody' names no Actor definition"}},
            {"two templates naming each other",
             Loader::Actors,
             "Definitions/actors.xml",
             Actors(Actor("grunt", "<Template>brute</Template>") + Actor("brute", "<Template>grunt</Template>")),
             Outcome::Warning,
             {"Definitions/actors.xml: Actor 'grunt'", "Templates form a cycle, grunt -> brute -> grunt"}},
            {"a loot drawing from a table no item is in",
             Loader::Loot,
             "Definitions/loot.xml",
             "<LootDefinitions><Loot><Name>crate</Name><LootContent><Tables><Table Name=\"no_such_table\" "
             "Weight=\"1\"/></Tables></LootContent></Loot></LootDefinitions>",
             Outcome::Warning,
             {"Definitions/loot.xml: Loot 'crate'", "LootContent Table 'no_such_table' names no loot table"}},
            {"a loot table entry without its name",
             Loader::Loot,
             "Definitions/loot.xml",
             "<LootDefinitions><Loot><Name>crate</Name><LootContent><Tables><Table Weight=\"1\"/></Tables>"
             "</LootContent></Loot></LootDefinitions>",
             Outcome::Error,
             {"Definitions/loot.xml", "Loot definition 'crate'", "Name"}},

            // Patches.
            {"a patch file cut short",
             Loader::Patchset,
             "Patchsets/bad.le",
             "<Level><Name>bad</Name><Areas><Ar",
             Outcome::Error,
             {"Patchsets/bad.le"}},
            {"a tile map of 100000 x 100000",
             Loader::Patchset,
             "Patchsets/bad.le",
             Level(TileLayer("100000 100000", "")),
             Outcome::Error,
             {"Patchsets/bad.le", "area 'deck' layer 'Hull'", "TileMapSize 100000 100000 is outside"}},
            {"a tile map of -10 x -13",
             Loader::Patchset,
             "Patchsets/bad.le",
             Level(TileLayer("-10 -13", "")),
             Outcome::Error,
             {"Patchsets/bad.le", "TileMapSize -10 -13 is outside"}},
            {"a tile row too short",
             Loader::Patchset,
             "Patchsets/bad.le",
             Level(TileLayer("3 2", "<Row>1,2</Row><Row>1,2,3</Row>")),
             Outcome::Warning,
             {"Patchsets/bad.le", "area 'deck' layer 'Hull'", "row 0 does not hold 3 numbers"}},
            {"an entity without its id",
             Loader::Patchset,
             "Patchsets/bad.le",
             Level("<ObjectLayer><Name>Objects</Name><Entities><CustomEntity><Name>crate</Name><Definition>crate"
                   "</Definition><Position>0 0</Position></CustomEntity></Entities></ObjectLayer>"),
             Outcome::Error,
             {"Patchset 'Patchsets/bad.le'", "CustomEntity/Id"}},

            // Tilesets.
            {"a tileset of no XML",
             Loader::Tileset,
             "Tilesets/bad.xml",
             Garbage(120, 2),
             Outcome::Error,
             {"Tilesets/bad.xml"}},
            {"an unknown slope",
             Loader::Tileset,
             "Tilesets/bad.xml",
             TilesetXml("<Tile Name=\"ramp\" File=\"a.png\" Slope=\"Sideways\"/>"),
             Outcome::Warning,
             {"Tilesets/bad.xml", "'ramp'", "Slope 'Sideways'"}},

            // Sprite sets.
            {"a sprite set of no bytes",
             Loader::SpriteSet,
             "Sprites/bad/spriteset.dat",
             "",
             Outcome::Warning,
             {"Sprites/bad/spriteset.dat", "holds no sprite"}},
            {"a sprite set of random bytes",
             Loader::SpriteSet,
             "Sprites/bad/spriteset.dat",
             Garbage(400, 3),
             Outcome::Warning,
             {"Sprites/bad/spriteset.dat: sprite set", "cut short"}},

            // Fonts.
            {"a font of 22 bytes", Loader::Font, "Fonts/bad.fnt", Garbage(22, 4), Outcome::Warning, {"Fonts/bad.fnt"}},
            {"a font of random bytes",
             Loader::Font,
             "Fonts/bad.fnt",
             Garbage(3000, 5),
             Outcome::Warning,
             {"Fonts/bad.fnt"}},

            // Characters.
            {"an empty character",
             Loader::Character,
             "Characters/bad.irc",
             "",
             Outcome::Warning,
             {"Characters/bad.irc", "the file is empty"}},
            {"a character of random bytes",
             Loader::Character,
             "Characters/bad.irc",
             Garbage(500, 6),
             Outcome::Error,
             {"Characters/bad.irc"}},

            // Particle files.
            {"a particle file cut short",
             Loader::Particles,
             "Effects/bad.pe",
             "<ParticleEffects><ParticleEffect><Na",
             Outcome::Error,
             {"Effects/bad.pe"}},
            {"a spawn rate of 1e12",
             Loader::Particles,
             "Effects/bad.pe",
             test::File(test::Effect("fx", test::Param("EmitterSpawnRate", "1e12"))),
             Outcome::Warning,
             {"Effects/bad.pe: particle effect 'fx'", "\"EmitterSpawnRate\" above 10000"}},
            {"a life that is not a number",
             Loader::Particles,
             "Effects/bad.pe",
             test::File(test::Effect("fx", test::Param("EmitterLife", "1e999"))),
             Outcome::Warning,
             {"Effects/bad.pe: particle effect 'fx'", "\"EmitterLife\" is not a finite number"}},
            {"a graph key that is not a number",
             Loader::Particles,
             "Effects/bad.pe",
             test::File(test::Effect(
                 "fx", test::Param("EmitterInitialSpeed", "5", test::Param("GraphEmitter", "0:1;1:0e999")))),
             Outcome::Warning,
             {"Effects/bad.pe: particle effect 'fx'", "has a graph key that is not a finite number"}},

            // Sound banks.
            {"a bank cut short",
             Loader::SoundBank,
             "Audio/bad.xml",
             "<SoundBank><AudioCues><Cue Name=\"a\" Gro",
             Outcome::Warning,
             {"Audio/bad.xml"}},
            {"a bank of random bytes",
             Loader::SoundBank,
             "Audio/bad.xml",
             Garbage(300, 7),
             Outcome::Warning,
             {"Audio/bad.xml"}},
            {"a cue of an unknown group",
             Loader::SoundBank,
             "Audio/bad.xml",
             Bank("<AudioCues><Cue Name=\"a\" Group=\"nowhere\" File=\"x\"/></AudioCues>"),
             Outcome::Warning,
             {"Audio/bad.xml", "nowhere"}},
            {"an empty bank", Loader::SoundBank, "Audio/bad.xml", "", Outcome::Warning, {"Audio/bad.xml"}},

            // Samples.
            {"a WAV sample of random bytes",
             Loader::Sample,
             "Audio/bad.wav",
             Garbage(300, 8),
             Outcome::Warning,
             {"Audio/bad.wav: WAV sound", "cannot be read"}},
            {"a WAV sample cut after its header",
             Loader::Sample,
             "Audio/bad.wav",
             std::string("RIFF\x24\x10\0\0WAVEfmt ", 16) + Garbage(14, 9),
             Outcome::Warning,
             {"Audio/bad.wav: WAV sound", "cannot be read"}},
            {"an Ogg sample of random bytes",
             Loader::Sample,
             "Audio/bad.ogg",
             "OggS" + Garbage(3000, 10),
             Outcome::Warning,
             {"Audio/bad.ogg: Ogg sound", "cannot be read"}},

            // Space maps.
            {"a space map cut short",
             Loader::SpaceMap,
             "SpaceMaps/bad.ge",
             "<SpaceMap><Nodes><Node><Id>1",
             Outcome::Error,
             {"SpaceMaps/bad.ge"}},
            {"a space map of random bytes",
             Loader::SpaceMap,
             "SpaceMaps/noise.ge",
             Garbage(200, 11),
             Outcome::Error,
             {"SpaceMaps/noise.ge"}},
            {"an edge to a node the map lacks",
             Loader::SpaceMap,
             "SpaceMaps/edge.ge",
             test::SpaceGraphFile(test::SpaceNode(1, "start", 0, 0), test::SpaceEdge(1, 99)),
             Outcome::Warning,
             {"SpaceMaps/edge.ge", "99"}},

            // Controls.
            {"controls of random bytes", Loader::Controls, "controls.cfg", Garbage(500, 12), Outcome::Warning, {}},
            {"the controls as shipped", Loader::Controls, "controls.cfg", ShippedControls(), Outcome::Quiet, {}},
            {"a binding naming no key",
             Loader::Controls,
             "controls.cfg",
             "version = 1.0\nmenu_accept = Key.Banana, Key.Return\n",
             Outcome::Warning,
             {"controls.cfg: action 'menu_accept'", "'Key.Banana' names no key, button or axis"}},
            {"a binding line of 100000 keys",
             Loader::Controls,
             "controls.cfg",
             "version = 1.0\nmenu_accept = " +
                 [] {
                     // Built by a lambda called on the spot, so the long text need not stand in
                     // the source. Each turn adds 12 characters, which makes a line of 1200000.
                     // The row names no pieces; it asks that a line of this length is read to its
                     // end without an exception.
                     std::string keys;
                     for (int i = 0; i < 100000; ++i)
                         keys += "Key.Return, ";
                     return keys;
                 }() +
                 "\n",
             Outcome::Warning,
             {}},
            {"an axis range of words",
             Loader::Controls,
             "controls.cfg",
             "version = 1.0\nSensitivity:Gamepad.AnalogueLeftX = wide, open\n",
             Outcome::Warning,
             {"controls.cfg: 'Sensitivity:Gamepad.AnalogueLeftX'", "dead zone and exponent as two numbers"}},
            {"an axis range of an axis there is not",
             Loader::Controls,
             "controls.cfg",
             "version = 1.0\nSensitivity:Gamepad.Tail = 0.25, 1\n",
             Outcome::Warning,
             {"controls.cfg: 'Sensitivity:Gamepad.Tail'", "dead zone and exponent as two numbers"}},

            // Settings.
            {"settings cut short",
             Loader::Settings,
             "settings.xml",
             "<Settings><Setting Key=\"System.UpdatesPerSecond\" Value=\"60\"/><Setting Ke",
             Outcome::Warning,
             {"settings.xml: damaged", "is kept as settings.xml.broken"}},
            {"settings of random bytes",
             Loader::Settings,
             "settings.xml",
             Garbage(300, 13),
             Outcome::Warning,
             {"settings.xml: damaged", "is kept as settings.xml.broken"}},
            {"two billion steps a second",
             Loader::Settings,
             "settings.xml",
             "<Settings><Setting Key=\"System.UpdatesPerSecond\" Value=\"2000000000\"/></Settings>",
             Outcome::Warning,
             {"settings.xml: \"System.UpdatesPerSecond\"", "lies outside 0 to 1000"}},
            {"a negative step rate",
             Loader::Settings,
             "settings.xml",
             "<Settings><Setting Key=\"System.UpdatesPerSecond\" Value=\"-60\"/></Settings>",
             Outcome::Warning,
             {"settings.xml: \"System.UpdatesPerSecond\"", "lies outside 0 to 1000"}},
            {"a step rate that is a word",
             Loader::Settings,
             "settings.xml",
             "<Settings><Setting Key=\"System.UpdatesPerSecond\" Value=\"fast\"/></Settings>",
             Outcome::Warning,
             {"settings.xml: \"System.UpdatesPerSecond\" fast is not a value of its kind"}},
        };
    return rows;
}

// Holds the temporary folders and the process-wide state the loaders lean on. One fixture object
// serves the whole table, so anything a row could leave behind for the next has to be reset in
// Load and not only in SetUp and TearDown.
class HostileFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileHandler::Shutdown();
        CommandLine::ClearOptions();
        // Space map loading goes through the asset handler, which has to know the type by name
        // before the first such row runs. TearDown clears the registration again.
        AssetHandler::RegisterAssetType<SpaceMapAsset>("SpaceMap");
        // The rows supply only the damaged file. The sound files they stand beside are copied from
        // the source tree, among them the declarations that the settings loader reads before the
        // player's values.
        CopyContent("Definitions/settings.xml");
        CopyContent("Config/default_controls.cfg");
        CopyContent("Audio/sounds.xml");
    }
    // Undoes what outlives the fixture object: the file handler, the asset types, the command line
    // options and the definition tables are all static state that a later test in the same program
    // would otherwise inherit.
    void TearDown() override
    {
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
        CommandLine::ClearOptions();
        ClearTables();
    }

    // Rows use the same names again and again, such as "raid", "grunt" and "crate". A definition
    // left from an earlier row could clash with the next one or satisfy a reference that is meant
    // to fail. The item registry and loot tables are cleared along with the definitions they are
    // built from.
    static void ClearTables()
    {
        TableOf<EncounterDefinition>().Clear();
        TableOf<ActorDefinition>().Clear();
        TableOf<LootDefinition>().Clear();
        TableOf<TreasureDefinition>().Clear();
        ItemRegistry::Clear();
        LootTables::Clear();
    }

    void CopyContent(const std::string& path)
    {
        const std::filesystem::path to = std::filesystem::path(env_.ContentDir()) / path;
        // copy_file does not create folders, so the parent has to be there first.
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(QRN_SOURCE_DIR) / "Content" / path, to,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Puts the row's file in place, runs its loader and gives what became of it: the error's text, or
    // the lines logged.
    struct Result
    {
        bool failed = false;
        std::string error;
        // Filled whether or not the load failed, so lines logged before an error are kept as well.
        std::vector<std::string> lines;
    };
    // The order matters. The file is written before the file handler starts again, the tables and
    // remembered warnings are cleared next, and only then does the capture begin, so the log holds
    // what the loader said and nothing from the preparations. The file is removed last, after the
    // loader has finished with it.
    Result Load(const Row& row)
    {
        // Controls and settings belong to the player and are read from the save folder; the other
        // kinds are read from the content folder. The same choice has to be made again when the
        // file is removed.
        const bool saved = row.loader == Loader::Controls || row.loader == Loader::Settings;
        TempEnvironment::WriteFile((saved ? env_.SaveDir() : env_.ContentDir()) + "/" + row.path, row.bytes);
        FileHandler::Shutdown();
        FileHandler::Initialize(env_.ContentDir());
        ClearTables();
        // Rows share file and definition names, so a warning remembered from an earlier row must
        // not affect whether this row's warning is logged.
        ForgetContentWarnings();
        Result result;
        testing::LogCapture log;
        // Only exceptions derived from std::exception count as a load stopped in the expected way.
        // Another type would pass through here and fail the whole test, ending the table at that
        // row.
        try {
            Run(row);
        } catch (const std::exception& error) {
            result.failed = true;
            result.error = error.what();
        }
        result.lines = log.Lines();
        // The file may already be gone, since damaged settings are kept under the name
        // settings.xml.broken. That does no harm: remove reports a missing file by its return
        // value and does not throw.
        std::filesystem::remove((saved ? env_.SaveDir() : env_.ContentDir()) + "/" + row.path);
        return result;
    }

    // Each case builds its objects as locals, so they are also destroyed inside the try block of
    // Load, and a half-read object has to survive its own clean-up. There is no default case: a
    // loader added to the enum but not here would load nothing, and its Error or Warning rows with
    // pieces would fail for want of a message.
    void Run(const Row& row)
    {
        switch (row.loader) {
        case Loader::Encounters:
            DefinitionLoader::LoadFile(&TableOf<EncounterDefinition>(), row.path);
            return;
        case Loader::Actors:
            DefinitionLoader::LoadFile(&TableOf<ActorDefinition>(), row.path);
            return;
        case Loader::Loot:
            DefinitionLoader::LoadFile(&TableOf<LootDefinition>(), row.path);
            // Not reached when the file itself stops the load, as with the table entry that lacks
            // its name. The row with an unknown table name gets this far, since its file is well
            // formed.
            BuildItemRegistry();
            return;
        case Loader::Patchset: {
            // The constructor does the loading, so making the object is the whole test; the object
            // itself is not looked at.
            const Patchset patches(row.path);
            return;
        }
        case Loader::Tileset: {
            const qrn::Tileset tiles(row.path);
            return;
        }
        case Loader::SpriteSet: {
            SharedBytes bytes;
            const std::size_t size = FileHandler::ReadFile(row.path, bytes, FileHandler::ContentRoot, true);
            SpriteSet set;
            ReadSpriteSetData(bytes.get(), size, set);
            // Reading works on the bare bytes, while linking is given the folder of the set:
            // "Sprites/bad/spriteset.dat" becomes "Sprites/bad". Both steps run even when the data
            // was damaged, so linking has to cope with a set that holds no sprite.
            LinkSpriteSet(set, std::filesystem::path(row.path).parent_path().string());
            return;
        }
        case Loader::Font: {
            SharedBytes bytes;
            const std::size_t size = FileHandler::ReadFile(row.path, bytes, FileHandler::ContentRoot, true);
            FontFileData font;
            // The bytes carry no name, so the path is passed along for the warning to use.
            ReadFontData(bytes.get(), size, font, row.path);
            return;
        }
        case Loader::Character: {
            SharedBytes bytes;
            const std::size_t size = FileHandler::ReadFile(row.path, bytes, FileHandler::ContentRoot, false);
            NullIrcTextureResolver resolver;
            RigidCharacterDefinition character;
            character.Read(row.path, bytes.get(), size, resolver);
            return;
        }
        case Loader::Particles: {
            ParticleDefinitionTable table;
            table.Load(row.path, assets_);
            return;
        }
        case Loader::SoundBank: {
            SoundBanks banks;
            LoadSoundBank(row.path, banks);
            return;
        }
        case Loader::Sample:
            // A damaged sample may not open at all, and a null pointer then ends the case with
            // only the warning to judge. If it does open, its whole stated size is read, so that
            // damage behind a sound header, or a size that the data does not bear out, is met as
            // well.
            if (const std::shared_ptr<SoundFile> file = OpenSoundFile(row.path)) {
                const SoundBuffer pcm = std::make_shared<std::vector<std::uint8_t>>();
                file->Read(static_cast<std::uint32_t>(file->GetDataSize()), false, pcm);
            }
            return;
        case Loader::SpaceMap: {
            SpaceMapState state;
            // The loader takes a territory name and not a path: "SpaceMaps/edge.ge" is passed as
            // "edge". The messages must still name the full path, as the rows expect.
            SpaceMapGraph::LoadTerritory(state, std::filesystem::path(row.path).stem().string(), assets_);
            return;
        }
        case Loader::Controls: {
            InputContext controls("controls", "controls.cfg");
            controls.Load();
            return;
        }
        case Loader::Settings: {
            SettingsHandler settings;
            // Declarations come first, because a value is judged by the kind its key was declared
            // with; that is how "fast" is found to be no value for a step rate.
            settings.LoadDeclarations("Definitions/settings.xml");
            settings.LoadValues();
            // The first the program makes of them: its frame pacing.
            ReadFramePacing(settings);
            return;
        }
        }
    }

    TempEnvironment env_;
    // Declared after the temporary folders and so destroyed before them, which means the handler
    // is gone by the time they are.
    AssetHandler assets_;
};

// Runs the table in one test, with the row's description in the trace so that a failure tells
// which file it came from. The checks are EXPECT and not ASSERT, so one bad row does not hide the
// rows after it.
TEST_F(HostileFilesTest, EachFileFailsOrReadsOnNamingItselfAndWhatIsWrong)
{
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.what);
        const Result result = Load(row);
        // An error is judged by its own text alone: each piece is looked for in the exception's
        // message, and a failure names the piece that was missing. Log lines are not considered
        // here.
        if (row.outcome == Outcome::Error) {
            EXPECT_TRUE(result.failed) << "no error";
            for (const std::string& piece : row.says)
                EXPECT_THAT(result.error, ::testing::HasSubstr(piece));
            continue;
        }
        EXPECT_FALSE(result.failed) << result.error;
        // Comparing with an empty list, rather than asking whether the log is empty, makes a
        // failure print the lines that should not have been there.
        if (row.outcome == Outcome::Quiet)
            EXPECT_EQ(result.lines, std::vector<std::string>{});
        if (row.says.empty())
            continue;
        // One line says all of it.
        bool said = false;
        // The pieces have to meet in one line, so that the warning makes sense when read alone.
        // For the crew limit of two billion, one line has to hold the file and encounter, the
        // value given and the "32 is used" that replaces it; the same words spread over two lines
        // would not pass.
        for (const std::string& line : result.lines) {
            bool all = true;
            for (const std::string& piece : row.says)
                all = all && line.find(piece) != std::string::npos;
            said = said || all;
        }
        // Prints the captured lines on failure, which shows whether the warning was missing or
        // only worded differently.
        EXPECT_TRUE(said) << ::testing::PrintToString(result.lines);
    }
}

} // namespace hostile_files_test
} // namespace qrn
