// The bundle's content for the start-up screens, the loading indicator and the cutscenes: every
// picture the states name is in its set, the information screens have their text area, and each
// cutscene's sprite carries a marker for every entry and a layer pushed back by its depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/Front/LoadingMenu.h"
#include "Game/Front/Logos.h"
#include "Game/Front/SpriteCutscenePlayer.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace front_states_content_test {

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
        sprite->Update(0.0f, false, true);
        fpRect area;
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
    EXPECT_EQ(names, (std::vector<std::string>{"Intro", "Scrapper", "Finale"}));
    for (size_t i = 0; i < table.size(); ++i) {
        const CutsceneDefinition& cutscene = table.At(i);
        SCOPED_TRACE(cutscene.Name.c_str());
        const std::shared_ptr<SpriteCutscenePlayer::Prepared> prepared =
            SpriteCutscenePlayer::Load(assets_.get(), nullptr, cutscene);
        ASSERT_TRUE(prepared->sprite);
        EXPECT_EQ(prepared->audio.size(), cutscene.Entries.size()) << "a marker for every entry";
        size_t texts = 0;
        for (const CutsceneEntry& entry : cutscene.Entries)
            texts += entry.Texts.size();
        EXPECT_EQ(prepared->subtitles.size(), texts);
        std::vector<Sprite*> descendants;
        prepared->sprite->CollectDescendants(descendants);
        EXPECT_TRUE(std::any_of(descendants.begin(), descendants.end(),
                                [](const Sprite* layer) { return layer->depth == 2.5f; }));
    }
}

} // namespace front_states_content_test
} // namespace qrn
