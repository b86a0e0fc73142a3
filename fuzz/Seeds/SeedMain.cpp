// Writes the seed inputs that need the game's own writers (saves, saved
// records, the progress file, stored settings) and the dictionaries drawn
// from the sample content and the catalogue:
//     fuzz_seeds <seed-folder> <dictionary-folder>
// Seeds go to <seed-folder>/<target>/, dictionaries to <target>.dict. Every
// seed that should reach the end of its reader is run through its target
// and must be accepted, so the seeds cannot silently stop at a first check.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Scramble.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Persistence/SaveGame.h"
#include "fuzz/Seeds/Seeds.h"
#include "fuzz/Targets/FuzzEnvironment.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {

namespace {

Bytes Written(const OutputArchive& archive)
{
    return Bytes(archive.GetData(), archive.GetData() + archive.GetLength());
}

// The file bytes WriteSaveGame leaves in the save folder.
Bytes SaveFileOf(const Persistent& persistent, const GameSessionState& session, bool withAchievements)
{
    const FuzzEnvironment& environment = FuzzEnvironment::Get();
    const std::string file = ProfileSaveFileName(0);
    ProfileSaves profiles;
    if (!WriteSaveGame(profiles, persistent, session, nullptr, withAchievements))
        throw std::runtime_error("Could not write a save");
    Bytes bytes = environment.ReadSaveFile(file);
    for (const std::string& name : {file, file + ".backup", std::string(kProgressFile)})
        environment.RemoveSaveFile(name);
    return bytes;
}

void WriteSaveSeeds(const SeedWriter& seeds)
{
    auto fresh = std::make_unique<Persistent>();
    FillSampleCampaign(*fresh, false);
    auto filled = std::make_unique<Persistent>();
    FillSampleCampaign(*filled, true);
    GameSessionState idle;
    GameSessionState pending;
    FillSampleSession(pending);
    RaiseSampleCounters();

    const Bytes withCounters = SaveFileOf(*filled, pending, true);
    // Stored as they are (even first byte) and resealed (odd): both read to the end.
    seeds.Write("save", "filled", Prefixed(0, withCounters), true);
    seeds.Write("save", "filled-sealed", Prefixed(1, withCounters), true);
    seeds.Write("save", "new-campaign", Prefixed(1, SaveFileOf(*fresh, idle, false)), true);
    seeds.Write("save", "filled-no-counters", Prefixed(0, SaveFileOf(*filled, idle, false)), true);

    // One seed per record kind, in FuzzRecords' order of first bytes.
    auto archive = [] { return std::make_unique<OutputArchive>(1024); };
    auto a = archive();
    filled->Write(*a);
    seeds.Write("records", "0-campaign", Prefixed(0, Written(*a)), true);
    a = archive();
    filled->Quests.Write(*a);
    seeds.Write("records", "1-quests", Prefixed(1, Written(*a)), true);
    a = archive();
    filled->Inventory.Write(*a);
    seeds.Write("records", "2-inventory", Prefixed(2, Written(*a)), true);
    a = archive();
    filled->PickupDecks.Write(*a);
    seeds.Write("records", "3-pickup-decks", Prefixed(3, Written(*a)), true);
    a = archive();
    filled->LootDecks.Write(*a);
    seeds.Write("records", "4-loot-decks", Prefixed(4, Written(*a)), true);
    a = archive();
    pending.Write(*a);
    seeds.Write("records", "5-session", Prefixed(5, Written(*a)), true);
    a = archive();
    filled->Summary.Write(*a);
    seeds.Write("records", "6-summary", Prefixed(6, Written(*a)), true);
    a = archive();
    Achievements::WriteCounters(*a);
    seeds.Write("records", "7-counters", Prefixed(7, Written(*a)), true);

    // The progress file as written (scrambled, even first byte) and plain (odd).
    Achievements::WriteProgressFile();
    Bytes progress = FuzzEnvironment::Get().ReadSaveFile(kProgressFile);
    seeds.Write("progress", "written", Prefixed(0, progress), true);
    ApplyKeystream(kProgressFileSeed, progress.data(), progress.size());
    seeds.Write("progress", "plain", Prefixed(1, progress), true);
    FuzzEnvironment::Get().ResetAchievements();
}

// Stored settings as the handler writes them over the sample declarations.
// One small image of every colour type and depth the decoder expands, with and without a
// transparency chunk, written by the project's own encoder.
void WritePngSeeds(const SeedWriter& seeds)
{
    struct Seed
    {
        const char* name;
        PngEncoding encoding;
    };
    const Seed kinds[] = {
        {"grey-1", {0, 1, {}, {}}},
        {"grey-4", {0, 4, {}, {}}},
        {"grey-8", {0, 8, {}, {}}},
        {"grey-16", {0, 16, {}, {}}},
        {"grey-trns", {0, 8, {}, {3}}},
        {"grey-alpha-8", {4, 8, {}, {}}},
        {"grey-alpha-16", {4, 16, {}, {}}},
        {"rgb-8", {2, 8, {}, {}}},
        {"rgb-16", {2, 16, {}, {}}},
        {"rgb-trns", {2, 8, {}, {1, 2, 3}}},
        {"rgba-8", {6, 8, {}, {}}},
        {"rgba-16", {6, 16, {}, {}}},
        {"palette-2", {3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {}}},
        {"palette-8-trns", {3, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {0, 128}}},
    };
    constexpr std::uint32_t kSide = 5; // odd, so rows are not a multiple of four bytes
    for (const Seed& kind : kinds) {
        const int perPixel = kind.encoding.colorType == 2   ? 3
                             : kind.encoding.colorType == 4 ? 2
                             : kind.encoding.colorType == 6 ? 4
                                                            : 1;
        const int bytesPerSample = kind.encoding.bitDepth == 16 ? 2 : 1;
        Bytes samples(kSide * kSide * perPixel * bytesPerSample);
        const int levels = kind.encoding.colorType == 3 ? 3 : (1 << std::min(kind.encoding.bitDepth, 8));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::uint8_t>((i * 7) % levels);
        seeds.Write("png", kind.name, EncodePngImage(samples.data(), kSide, kSide, kind.encoding), true);
    }
}

// A root showing a symbol whose two children take turns, with keyframes, labels and a
// bounds shape.
void WriteSpriteSetSeeds(const SeedWriter& seeds)
{
    SpriteSet set;
    set.framesPerSecond = 10;
    auto add = [&](const char* name, std::vector<const char*> symbols) -> SpriteDefinition& {
        SpriteDefinition& definition = set.definitions.emplace_back();
        definition.name = name;
        definition.frameCount = 10;
        definition.elements.first = static_cast<std::uint32_t>(set.elements.size());
        for (const char* symbol : symbols) {
            SpriteElement& element = set.elements.emplace_back();
            element.instanceName = symbol;
            element.symbolName = symbol;
            element.lastFrame = 9;
            element.keyframes = {static_cast<std::uint32_t>(set.keyframes.size()), 1};
            SpriteKeyframe& keyframe = set.keyframes.emplace_back();
            keyframe.lastFrame = 9;
            ++definition.elements.count;
        }
        return definition;
    };
    add("_root", {"card"});
    SpriteDefinition& card = add("card", {"red", "blue"});
    card.labelRecords = {{0, "intro"}, {5, "idle"}, {3, "bottom_screen"}};
    SpriteShape& bounds = card.shapes.emplace_back();
    bounds.name = "bounds";
    bounds.kind = kSpriteBoundsShapeKind;
    bounds.keyframes.emplace_back();
    bounds.points = {0, 0, 8, 0, 8, 8};
    add("red", {}).textureName = "red";
    add("blue", {}).textureName = "blue";
    seeds.Write("spriteset", "card", WriteSpriteSetData(set, "seed"), true);
}

// A small font with a default glyph, a glyph above 0xFFFF and kerning pairs.
void WriteFontSeeds(const SeedWriter& seeds)
{
    FontFileData font;
    font.lineHeight = 14;
    font.defaultCode = '?';
    font.pageName = "seed_0";
    font.glyphs = {{' ', 0, 0, 0, 0, 0, 0, 4},
                   {'?', 1, 1, 6, 10, 0, 2, 7},
                   {'A', 8, 1, 8, 10, -0.5f, 2, 8},
                   {'V', 17, 1, 8, 10, 0, 2, 8},
                   {0x1F600, 26, 1, 12, 12, 1, 1, 14}};
    font.kerning = {{KerningKey('A', 'V'), -1.25f}, {KerningKey('V', 'A'), -1.0f}};
    seeds.Write("font", "small", WriteFontData(font, "seed"), true);
}

void WriteSettingSeeds(const SeedWriter& seeds)
{
    const FuzzEnvironment& environment = FuzzEnvironment::Get();
    SettingsHandler settings;
    settings.LoadDeclarations("Definitions/settings.xml");
    settings.LoadDeclarations("Definitions/settings_game.xml");
    settings.SetValue("Screen.Fullscreen", Variant(1));
    settings.SetValue("Screen.WindowSize", Variant(fpVector2(800.0f, 600.0f)));
    if (!settings.Save())
        throw std::runtime_error("Could not write the stored settings");
    const Bytes values = environment.ReadSaveFile(kSettingsValues);
    environment.RemoveSaveFile(kSettingsValues);
    seeds.Write("settings", "stored-values", Prefixed(1, values), true);
    // Values the program cannot use as they stand: rates past the frame loop's bounds and a window
    // larger than any display; and a file cut short.
    settings.SetValue("System.UpdatesPerSecond", Variant(2000000000.0f));
    settings.SetValue("System.MinFramesPerSecond", Variant(-10.0f));
    settings.SetValue("Screen.WindowSize", Variant(fpVector2(100000.0f, 100000.0f)));
    if (!settings.Save())
        throw std::runtime_error("Could not write the stored settings");
    const Bytes extreme = environment.ReadSaveFile(kSettingsValues);
    environment.RemoveSaveFile(kSettingsValues);
    seeds.Write("settings", "stored-values-out-of-bounds", Prefixed(1, extreme), true);
    seeds.Write("settings", "stored-values-cut", Prefixed(1, Bytes(values.begin(), values.begin() + values.size() / 2)),
                false);
}

} // namespace

} // namespace qrn::fuzz

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <seed-folder> <dictionary-folder>\n");
        return 2;
    }
    try {
        qrn::fuzz::FuzzEnvironment::Get();
        const qrn::fuzz::SeedWriter seeds(argv[1]);
        qrn::fuzz::WriteSaveSeeds(seeds);
        qrn::fuzz::WriteSettingSeeds(seeds);
        qrn::fuzz::WriteContentSeeds(seeds);
        qrn::fuzz::WriteWorldSeeds(seeds);
        qrn::fuzz::WriteBattleSeeds(seeds);
        qrn::fuzz::WriteGameSeeds(seeds);
        qrn::fuzz::WriteSpaceSeeds(seeds);
        qrn::fuzz::WritePngSeeds(seeds);
        qrn::fuzz::WriteSpriteSetSeeds(seeds);
        qrn::fuzz::WriteFontSeeds(seeds);
        qrn::fuzz::WriteTextureSeeds(seeds);
        qrn::fuzz::WriteSoundBankSeeds(seeds);
        qrn::fuzz::WriteDictionaries(argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
