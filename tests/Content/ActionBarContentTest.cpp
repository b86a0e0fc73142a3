// What the action bar takes from the bundle: the icon layout with every child the icon uses, and the
// crew's actions with pictures and activate verbs that resolve.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/ButtonStateNames.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Hud/ActionIcon.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace {

class ActionBarContent : public test::BundleContent
{
protected:
    ActionBarContent()
    {
        RegisterEngineAssetTypes();
        MenuItem::RegisterBuiltinTypes();
    }
    ~ActionBarContent() override { AssetHandler::ClearAssetTypes(); }

    AssetHandler assets_{std::make_unique<TextureHandler>()};
};

TEST_F(ActionBarContent, TheIconLayoutHasEveryChildAndTheButtonsStates)
{
    const auto sprites = assets_.Get<SpriteManager>(mapped_const_string_ref::Intern("UI/ui"));
    ASSERT_NE(sprites, nullptr);
    MenuItemDescription description;
    description.Parse("action_wrapper");
    auto icon = std::make_shared<ActionIcon>(nullptr, description, SpriteRef(sprites->CreateSprite("action_wrapper")),
                                             nullptr);
    ASSERT_NE(icon->actionItem, nullptr);
    ASSERT_NE(icon->button, nullptr);
    EXPECT_NE(icon->iconPanel, nullptr);
    EXPECT_NE(icon->cooldownLabel, nullptr);
    EXPECT_NE(icon->consumablePanel, nullptr);
    EXPECT_NE(icon->consumableLabel, nullptr);
    EXPECT_GT(icon->layoutRect.width, 0.0f);
    for (const char* state : kButtonStateNames)
        EXPECT_TRUE(icon->button->HasAnimation(state)) << state;
    // The picture slot lies inside the button, so the icon is drawn over it.
    const fpRect& slot = icon->iconPanel->screenRect;
    const fpRect& button = icon->button->screenRect;
    EXPECT_GE(slot.x, button.x);
    EXPECT_LE(slot.x + slot.width, button.x + button.width);
}

TEST_F(ActionBarContent, TheCrewsActionsHavePicturesAndVerbs)
{
    std::vector<std::string> lines;
    ASSERT_GT(FileHandler::ReadLines("Language/en.csv", lines, FileHandler::ContentRoot, true), 0u);
    const auto hasKey = [&lines](const std::string& key) {
        return std::any_of(lines.begin(), lines.end(),
                           [&key](const std::string& line) { return line.rfind(key + "\t", 0) == 0; });
    };
    TextureHandler& textures = GetTextureHandler(assets_);
    for (const char* name : {"attack", "guard", "melee", "activate"}) {
        SCOPED_TRACE(name);
        const ActionDefinition& action = ActionDefinition::Get(name);
        const Texture icon = textures.GetTexture(action.Icon.c_str());
        ASSERT_TRUE(icon.physical);
        EXPECT_GT(icon.rect.width, 16.0f);
        EXPECT_TRUE(hasKey(action.LocalizedVerbId.str())) << action.LocalizedVerbId.c_str();
    }
}

} // namespace
} // namespace qrn
