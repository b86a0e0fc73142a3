#pragma once
// One function per reader of outside data, called by its libFuzzer entry and
// by the regression test with the same bytes. Each function treats the
// reader's own documented errors as an ordinary refusal; anything else (an
// exception of another type, a crash, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {
struct CatalogueEntry;
}

namespace qrn::fuzz {

enum class FuzzOutcome
{
    Accepted,
    Refused
};

using FuzzFunction = FuzzOutcome (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTarget
{
    const char* name; // the executable is fuzz_<name>; regressions live in fuzz/regressions/<name>/
    FuzzFunction run;
};

// ".impak" archives: the central directory over a memory source, then every member.
FuzzOutcome FuzzZip(const std::uint8_t* data, std::size_t size);
// Packed ".z" files.
FuzzOutcome FuzzZFile(const std::uint8_t* data, std::size_t size);
// A whole save file: head, checksum, campaign, session block and counters.
// An odd first byte seals the rest with its correct checksum first.
FuzzOutcome FuzzSave(const std::uint8_t* data, std::size_t size);
// One saved record, picked by the first byte (see SaveTargets.cpp).
FuzzOutcome FuzzRecords(const std::uint8_t* data, std::size_t size);
// "progress.dat": descrambling, checksum, counters. An odd first byte seals
// and scrambles the plain rest; an even one stores the rest as it is.
FuzzOutcome FuzzProgress(const std::uint8_t* data, std::size_t size);
// The scrambled achievements file: the bytes are the plain document, stored
// scrambled and read back through the definition loader.
FuzzOutcome FuzzDat(const std::uint8_t* data, std::size_t size);
// One definition document for the catalogue table picked by the first byte.
FuzzOutcome FuzzDefinitions(const std::uint8_t* data, std::size_t size);
// Settings declarations (even first byte) or stored values (odd first byte).
FuzzOutcome FuzzSettings(const std::uint8_t* data, std::size_t size);
// A config file: the shipped defaults up to the first zero byte, then the
// user's copy (no zero byte: the whole input is the user's copy).
FuzzOutcome FuzzConfig(const std::uint8_t* data, std::size_t size);
// A language's string table and the formats of its texts.
FuzzOutcome FuzzStrings(const std::uint8_t* data, std::size_t size);
// A tileset file; what is read must write and read back to the same bytes.
FuzzOutcome FuzzTileset(const std::uint8_t* data, std::size_t size);
// A patch file; every layer's saved block must read back to the same bytes.
FuzzOutcome FuzzPatchset(const std::uint8_t* data, std::size_t size);
// A saved tile map (Entity block, then the map's), then the queries over it.
// The level builder over a patch group: the derelict encounter's layout and each patch as a ship.
FuzzOutcome FuzzLevel(const std::uint8_t* data, std::size_t size);
// The encounter build's counts: an encounters document's crew limits and generator counts over the
// outpost encounter's ship, built and populated.
FuzzOutcome FuzzEncounter(const std::uint8_t* data, std::size_t size);
FuzzOutcome FuzzTileMap(const std::uint8_t* data, std::size_t size);
// Controls-file lines through an input context, and the same lines as gamepad mappings.
FuzzOutcome FuzzControls(const std::uint8_t* data, std::size_t size);

// A PNG texture file through DecodePngImage, then the premultiplication of its pixels.
FuzzOutcome FuzzPng(const std::uint8_t* data, std::size_t size);
// "spriteset.dat": the records, then the links and checks; a whole set that links must
// write, read and write again to the same bytes.
FuzzOutcome FuzzSpriteSet(const std::uint8_t* data, std::size_t size);
// A bitmap font file; a file that reads must write, read and write again to the same bytes.
FuzzOutcome FuzzFont(const std::uint8_t* data, std::size_t size);
// A particle file (".pe"): the table, then every root effect built, updated and drawn.
FuzzOutcome FuzzParticles(const std::uint8_t* data, std::size_t size);
// A character file (".irc"); what loads must hold together and write, read and write again to the
// same bytes.
FuzzOutcome FuzzCharacter(const std::uint8_t* data, std::size_t size);
// "Definitions/textures.xml"; the rule tree must find what a walk over the rule list finds.
FuzzOutcome FuzzTextureRules(const std::uint8_t* data, std::size_t size);
// The atlas files picked by the first byte: the atlas maps, an atlas description with
// its rule's scale, or an atlas list (see TextureTargets.cpp).
FuzzOutcome FuzzAtlas(const std::uint8_t* data, std::size_t size);
// A saved entity block or world record, picked by the first byte (game object, door, loot, physical
// object, ladder, shape, effect, actor, reward list, space map camera move); what is read must write and
// read back to the same bytes.
FuzzOutcome FuzzEntity(const std::uint8_t* data, std::size_t size);

// A saved sequence queue with its steps; what is read must write and read back to the same bytes.
FuzzOutcome FuzzSequence(const std::uint8_t* data, std::size_t size);
// A saved script graph of the engine's and the game's node types; what reads must write, read and
// write again to the same bytes, and run with its game nodes bound.
FuzzOutcome FuzzScript(const std::uint8_t* data, std::size_t size);
// A saved script graph with a node of every engine type after a few passes, or an empty one; for
// the seeds and the target's test.
std::vector<std::uint8_t> WriteSampleScriptGraph(bool empty);
// One node of every game type after a few passes, run states included.
std::vector<std::uint8_t> WriteSampleGameScriptGraph();
// A saved battle: the world-state block (its sequence queue included), then the entity block, read
// into a World with a Simulator over inert members; what is read must write and read back.
FuzzOutcome FuzzBattle(const std::uint8_t* data, std::size_t size);

// A whole save of a running game loaded by a Game over the null parts above the battle, as the
// program loads one; a save that loads is saved again, and that save must load and save to the same
// bytes. An odd first byte seals the rest with its correct checksum first. Refused: the
// broken-profile path.
FuzzOutcome FuzzGame(const std::uint8_t* data, std::size_t size);
// The save file a new Game of a fresh campaign writes after the steps of 1/60 s with the encounter
// set (none: empty), as the program writes it; the save folder is left empty again.
std::vector<std::uint8_t> WriteRunningGameSave(const std::string& encounter, int steps);

// A territory's graph files, cut at the first zero bytes into the base file and its extensions and
// loaded as the program loads them; the lookups, exits, bounds and searches over what loaded.
FuzzOutcome FuzzSpaceMap(const std::uint8_t* data, std::size_t size);
// The space map's save section; what loads must save, load and save to the same bytes, and later
// spawns must get ids not in use.
FuzzOutcome FuzzSpaceSection(const std::uint8_t* data, std::size_t size);

// A layout sprite name through MenuItemDescription::Parse, ParseAlign and ParseResize; the
// description must put the name together again. Accepted when the name held a "__".
FuzzOutcome FuzzLayoutName(const std::uint8_t* data, std::size_t size);

// A WAV file and an Ogg Vorbis file opened from the bytes, read whole, then streamed in blocks with
// loop; every read gives whole frames, never past the data size.
FuzzOutcome FuzzWav(const std::uint8_t* data, std::size_t size);
FuzzOutcome FuzzOgg(const std::uint8_t* data, std::size_t size);
// A sound bank: alone (even first byte) or after the sample base bank (odd); then the cue table,
// and draws of every cue that must keep to the cue's samples, ranges and shuffle cycle.
FuzzOutcome FuzzSoundBank(const std::uint8_t* data, std::size_t size);
// A credits file through `CreditsMenu` (its directives, the rows laid out over the sample layout),
// then scrolled past its last row; refused: a font the set does not name.
FuzzOutcome FuzzCredits(const std::uint8_t* data, std::size_t size);

// The catalogue lines with a table, in catalogue order: FuzzDefinitions
// reads into lines[first byte % lines.size()].
std::span<const CatalogueEntry* const> DefinitionTargetLines();

std::span<const FuzzTarget> FuzzTargets();
// Null for an unknown name.
const FuzzTarget* FindFuzzTarget(std::string_view name);

} // namespace qrn::fuzz
