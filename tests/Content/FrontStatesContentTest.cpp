// The bundle's content for the start-up screens, the loading indicator and the cutscenes: every
// picture the states name is in its set, the information screens have their text area, and each
// cutscene's sprite carries a marker for every entry and a layer pushed back by its depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Audio/SoundFile.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/Front/LoadingMenu.h"
#include "Game/Front/Logos.h"
#include "Game/Front/SpriteCutscenePlayer.h"
#include "tests/Content/BundleContent.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn {
namespace front_states_content_test {

// Loads the sprites of the start-up screens and the cutscenes through a real asset handler, then
// checks them in three steps: the still screens, the prepared data of each cutscene, and one
// cutscene played to its end. The playback test replaces the sound output with two recording
// players and drives the player with fixed time steps, so what was shown and played can be
// compared with the definition. The fixture registers the sprite set type before the handler
// exists and removes it only after the handler is gone.
class FrontStatesContent : public test::BundleContent
{
protected:
    FrontStatesContent()
    {
        AssetHandler::RegisterAssetType<SpriteManager>("SpriteSet");
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
    }
    ~FrontStatesContent() override
    {
        // Members are destroyed after the destructor's body, so without this reset the handler
        // would still be alive when its asset types are cleared.
        assets_.reset();
        AssetHandler::ClearAssetTypes();
    }
    std::shared_ptr<SpriteManager> Set(const std::string& name) { return GetLoadedSpriteManager(*assets_, name); }

    std::unique_ptr<AssetHandler> assets_;
};

TEST_F(FrontStatesContent, TheScreensPicturesAreInTheirSets)
{
    struct Case
    {
        const char* set;
        const char* sprite;
        // Whether the sprite must have the text area shape. The check works both ways: a screen
        // listed with false fails if the shape turns up.
        bool textArea;
    };
    for (const Case& c :
         {Case{Logos::kSpriteSet, "logos", false}, Case{LoadingMenu::kSpriteSet, LoadingMenu::kSprite, false},
          Case{GamepadInfo::kKind.spriteSet, GamepadInfo::kKind.sprite, true},
          Case{SaveInfo::kKind.spriteSet, SaveInfo::kKind.sprite, true}}) {
        SCOPED_TRACE(c.set);
        const std::shared_ptr<SpriteManager> set = Set(c.set);
        ASSERT_TRUE(set);
        SpritePtr sprite = set->CreateSprite(c.sprite);
        ASSERT_TRUE(sprite);
        // Passes zero seconds, so the bounds are read without any time having gone by.
        sprite->Update(0.0f, false, true);
        fpRect area;
        // The rectangle is looked at only where the shape is expected, and there an empty one
        // fails too.
        EXPECT_EQ(sprite->GetShapeBounds(InformationScreen::kTextArea, area), c.textArea);
        if (c.textArea) {
            EXPECT_GT(area.width, 0.0f);
            EXPECT_GT(area.height, 0.0f);
        }
    }
}

TEST_F(FrontStatesContent, EachCutsceneHasItsSpriteTheMarkersOfItsEntriesAndADeeperLayer)
{
    const auto& table = TableOf<CutsceneDefinition>();
    std::vector<std::string> names;
    for (size_t i = 0; i < table.size(); ++i)
        names.emplace_back(table.At(i).Name.c_str());
    // The order of the table counts as well: a new cutscene in the bundle has to be added here at
    // its place.
    EXPECT_EQ(names, (std::vector<std::string>{"Intro", "Scrapper", "Finale"}));
    for (size_t i = 0; i < table.size(); ++i) {
        const CutsceneDefinition& cutscene = table.At(i);
        SCOPED_TRACE(cutscene.Name.c_str());
        const std::shared_ptr<SpriteCutscenePlayer::Prepared> prepared =
            SpriteCutscenePlayer::Load(assets_.get(), nullptr, cutscene);
        ASSERT_TRUE(prepared->sprite);
        EXPECT_EQ(prepared->audio.size(), cutscene.Entries.size()) << "a marker for every entry";
        // Subtitles are counted over the whole cutscene, not per entry: entries with two, none and
        // three texts need five subtitles.
        size_t texts = 0;
        for (const CutsceneEntry& entry : cutscene.Entries)
            texts += entry.Texts.size();
        EXPECT_EQ(prepared->subtitles.size(), texts);
        std::vector<Sprite*> descendants;
        prepared->sprite->CollectDescendants(descendants);
        // One layer at this depth is enough. Comparing floats with == works because 2.5 has an
        // exact binary form.
        EXPECT_TRUE(std::any_of(descendants.begin(), descendants.end(),
                                [](const Sprite* layer) { return layer->depth == 2.5f; }));
    }
}

// The ending plays from the bundle: its music, a track for each panel on the second music player,
// each a file of the bundle, its texts in order, each a line of the language file, then one finished
// event after the last frame and the fade-out.
TEST_F(FrontStatesContent, TheFinalePlaysItsTracksAndTextsToTheEnd)
{
    const CutsceneDefinition& finale = TableOf<CutsceneDefinition>().Get("Finale");
    // Separate recorders keep the two outputs apart: the cutscene's music is looked for in the
    // first log, the entries' tracks in the second.
    test::RecordingMusicPlayer music;
    test::RecordingMusicPlayer tracks;
    SystemComponents components;
    components.assetHandler = assets_.get();
    components.musicPlayer0 = &music;
    components.musicPlayer1 = &tracks;
    SpriteCutscenePlayer player(components, finale);
    int finished = 0;
    const EventConnection connection = player.finished.Connect([&finished] { ++finished; });
    // Without work queues the load runs here.
    player.Start(std::move(*SpriteCutscenePlayer::Load(assets_.get(), nullptr, finale)));
    ASSERT_NE(player.GetSprite(), nullptr);
    // Read before the first update, so the music has to be set by the start itself, and just once.
    EXPECT_EQ(std::count(music.log.begin(), music.log.end(), "SetTrack " + finale.Music), 1);

    std::vector<std::string> shown;
    constexpr float kStep = 1.0f / 60.0f;
    // Gives up after 600 frames, ten seconds of cutscene time, so a player that never finishes
    // fails the checks below instead of hanging the test.
    for (int frame = 0; frame < 10 * 60 && finished == 0; ++frame) {
        player.Update(FrameTime{kStep, 0.0, false});
        // A text that stays up for many frames is stored once, when it differs from the last one
        // stored. Two equal texts in a row would also merge into one and no longer match the
        // definition's list.
        if (!player.GetShownSubtitle().empty() && (shown.empty() || shown.back() != player.GetShownSubtitle()))
            shown.push_back(player.GetShownSubtitle());
    }
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(player.IsDone());

    std::vector<std::string> texts;
    std::vector<std::string> played;
    for (const CutsceneEntry& entry : finale.Entries) {
        for (const CutsceneText& text : entry.Texts)
            texts.emplace_back(text.Name);
        played.emplace_back(entry.Audio);
    }
    // With a single entry the comparison of the tracks would say nothing about their order.
    ASSERT_GE(finale.Entries.size(), 2u);
    EXPECT_EQ(shown, texts);
    // "PlayTrack <name> <mode> <fade>": the names in order.
    std::vector<std::string> trackPlays;
    for (const std::string& line : tracks.log) {
        // The prefix is ten characters long, so the name starts at index 10 and ends at the next
        // space: in "PlayTrack boom loop 0.5" that space is at 14, which leaves the four
        // characters "boom".
        if (line.starts_with("PlayTrack "))
            trackPlays.push_back(line.substr(10, line.find(' ', 10) - 10));
    }
    EXPECT_EQ(trackPlays, played);

    for (const CutsceneEntry& entry : finale.Entries)
        EXPECT_NE(OpenSoundFile("Audio/Music/" + entry.Audio), nullptr) << entry.Audio;
    SharedBytes bytes;
    const std::size_t size = FileHandler::ReadFile("Language/en.csv", bytes, FileHandler::ContentRoot, false);
    // Built with the size that was read, so the bytes need no terminating zero.
    const std::string language(reinterpret_cast<const char*>(bytes.get()), size);
    // The line break in front and the tab behind make the key match a whole first column, not a
    // part of a longer key. A key on the file's very first line would not be found.
    for (const std::string& key : texts)
        EXPECT_NE(language.find("\n" + key + "\t"), std::string::npos) << key;
}

} // namespace front_states_content_test
} // namespace qrn
