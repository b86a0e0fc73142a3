// The bundle's sounds and music as soundgen writes them: every track the definitions name opens
// through the sound file lookup, every sound file decodes, and the manifest stays out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Code/Common/Audio/SoundFile.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace {

using AudioContent = test::BundleContent;

// Opens the bundle's audio from two directions. NamedTracks collects the music names out of the
// definition tables, and the first test opens each without an extension, which catches a name that
// has no file. The second test starts from the files on disk and opens each by its full path,
// which catches a file that does not decode even if no definition names it.
std::vector<std::string> NamedTracks()
{
    const Constants& c = Constants::GetDefault();
    std::vector<std::string> tracks = {c.MusicMainMenu.c_str(), c.MusicCredits.c_str(), c.MusicLoadout.c_str(),
                                       c.MusicMissionVictory.c_str()};
    const DefinitionTable<EncounterDefinition>& encounters = TableOf<EncounterDefinition>();
    for (std::size_t i = 0; i < encounters.size(); ++i) {
        tracks.push_back(encounters.At(i).MusicTension.c_str());
        tracks.push_back(encounters.At(i).MusicCombat.c_str());
    }
    const DefinitionTable<CutsceneDefinition>& cutscenes = TableOf<CutsceneDefinition>();
    for (std::size_t i = 0; i < cutscenes.size(); ++i)
        tracks.push_back(cutscenes.At(i).Music);
    const DefinitionTable<TerritoryDefinition>& territories = TableOf<TerritoryDefinition>();
    for (std::size_t i = 0; i < territories.size(); ++i)
        tracks.push_back(territories.At(i).Music.c_str());
    // A definition may leave its track empty, and an empty name would ask for the bare music
    // folder. Repeated names stay in and are simply opened again.
    std::erase(tracks, std::string());
    return tracks;
}

TEST_F(AudioContent, EveryNamedMusicTrackOpensWithoutItsExtension)
{
    const std::vector<std::string> tracks = NamedTracks();
    // Counted after the empty names are gone, so definitions that lost their tracks fail here
    // rather than leave the loop with little to do.
    ASSERT_GE(tracks.size(), 6u);
    for (const std::string& track : tracks) {
        SCOPED_TRACE(track);
        const std::shared_ptr<SoundFile> file = OpenSoundFile("Audio/Music/" + track);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetChannels(), 2);
        // Three seconds of 16-bit stereo.
        EXPECT_EQ(file->GetDataSize(), 3 * file->GetSampleRate() * 4);
    }
    // The lookup reports the extension without its dot.
    EXPECT_EQ(FindSoundFileExtension("Audio/Music/" + Constants::GetDefault().MusicMainMenu.str()), "ogg");
}

TEST_F(AudioContent, EverySoundFileOpensAndTheManifestStaysOut)
{
    std::vector<std::string> files;
    // The listed paths keep their extensions, which both the .xml filter and the .wav count below
    // depend on.
    FileHandler::ListFiles(FileHandler::ContentRoot, files, "Audio", "*", 0);
    ASSERT_FALSE(files.empty());
    int wav = 0;
    for (const std::string& path : files) {
        // The cue banks lie beside the sounds.
        if (path.ends_with(".xml")) {
            continue;
        }
        SCOPED_TRACE(path);
        EXPECT_NE(OpenSoundFile(path), nullptr);
        // The bool adds 1 for a .wav and 0 for anything else.
        wav += path.ends_with(".wav");
    }
    // Makes sure the loop really met .wav files, since the extension check in the music test only
    // vouches for ogg.
    EXPECT_GE(wav, 2);
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::ContentRoot, "Audio/soundgen.txt"));
    // A sound outside the music folder must also be found without its extension.
    EXPECT_NE(OpenSoundFile("Audio/Sounds/ui/ability_cooldown_complete"), nullptr);
}

} // namespace
} // namespace qrn
