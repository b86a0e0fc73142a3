/*
 * Checks that layout child names turn into the right widget classes once the built-in and the HUD
 * types are registered. One test loads a small layout and builds a whole item tree from it,
 * following a compound button down to its inner label. The other makes single items straight from
 * names and compares their exact types. Both register the types first, since creation by name
 * depends on that.
 */
#include "Game/Hud/HudWidgetTypes.h"

#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/ComplexLabel.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/IndicatorMenuItem.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Framework/Code/Common/UI/PageIndicators.h"
#include "Framework/Code/Common/UI/Panel.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/BracketIndicator.h"
#include "Game/Hud/Menus/AbilityMenuScrollArea.h"
#include "Game/Hud/Menus/DifficultyBar.h"
#include "Game/Hud/Menus/InventoryScrollArea.h"
#include "Game/Hud/Menus/LoadoutButton.h"
#include "Game/Hud/Menus/LootScrollArea.h"
#include "Game/Hud/Menus/ProfileScrollArea.h"
#include "Game/Hud/Menus/SocialMediaBar.h"
#include "Game/Hud/MiniMapRenderer.h"
#include "Game/Hud/ObjectivesList.h"
#include "Game/Hud/StatusBar.h"

#include "tests/Support/LayoutSprites.h"

#include <gtest/gtest.h>

namespace qrn {
namespace hud_widget_types_test {

TEST(HudWidgetTypesTest, CompoundButtonsAreBuiltFromLayoutsWithTheirInnerLabel)
{
    MenuItem::RegisterBuiltinTypes();
    RegisterHudWidgetTypes();
    test::LayoutSprites sprites;
    sprites.AddBox("box", 40, 10);
    sprites.AddBox("cbtn", 100, 30, {{"label_inner", "box", {5, 5}}});
    // The three children share one box, so only their names can make them different items. In the
    // first name, the part after the double underscore is a property: it is not part of the name
    // FindChild looks for, and its value ends up as the inner label's text key.
    sprites.AddBox("screen", 400, 300,
                   {{"compoundbutton_ok__text$menu_ok_text", "cbtn", {10, 10}},
                    {"compoundbuttons_x", "cbtn", {10, 100}},
                    {"button_plain", "cbtn", {10, 200}}});
    auto manager = sprites.Load();
    MenuItemDescription description;
    description.Parse("screen");
    auto root = std::make_shared<MenuItem>(nullptr, nullptr, description, SpriteRef(manager->CreateSprite("screen")));

    ASSERT_EQ(root->children.size(), 3u);
    auto* compound = dynamic_cast<CompoundButton*>(root->FindChild("compoundbutton_ok"));
    ASSERT_NE(compound, nullptr);
    // The button holds its label weakly, so the pointer is locked and kept for the checks that
    // follow.
    const std::shared_ptr<Label> inner = compound->innerLabel.lock();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->textKey, "menu_ok_text");
    EXPECT_TRUE(compound->CanFocus());
    // Not the type: the character after the name is no "_".
    EXPECT_NE(dynamic_cast<Panel*>(root->FindChild("compoundbuttons_x")), nullptr);
    // The engine's plain button stays a plain button.
    MenuItem* plain = root->FindChild("button_plain");
    EXPECT_NE(dynamic_cast<Button*>(plain), nullptr);
    // A cast to Button would also accept a class derived from it, so the compound type is ruled
    // out separately.
    EXPECT_EQ(dynamic_cast<CompoundButton*>(plain), nullptr);
}

// The game's widget types, each made by the name its layout children start with.
TEST(HudWidgetTypesTest, TheGameTypeNamesMakeTheirItems)
{
    MenuItem::RegisterBuiltinTypes();
    RegisterHudWidgetTypes();
    const struct
    {
        // The text before the first underscore selects the type. Some type names begin with
        // another one, such as "indicatorbar" and "indicator", so a match on the leading letters
        // alone could pick the wrong class.
        const char* name;
        const std::type_info& type;
    } cases[] = {
        {"statusbar_top", typeid(StatusBar)},
        {"indicatorbar_bot", typeid(IndicatorBar)},
        {"indicator_accept__action$menu_accept", typeid(IndicatorMenuItem)},
        {"complexlabel_x", typeid(ComplexLabel)},
        {"pageindicators_x", typeid(PageIndicators)},
        {"bracketindicator_default__action$select_action_1", typeid(BracketIndicator)},
        {"actionsui_actionsarea", typeid(ActionsUI)},
        {"objectives_ui_status", typeid(ObjectivesList)},
        {"mapui_maparea", typeid(MiniMapRenderer)},
        {"socialmediabar_bot", typeid(SocialMediaBar)},
        {"difficultybar_1", typeid(DifficultyBar)},
        {"profilescrollarea_profiles", typeid(ProfileScrollArea)},
        {"loadoutbutton_weapon", typeid(LoadoutButton)},
        {"inventoryscrollarea_inventory", typeid(InventoryScrollArea)},
        {"abilitymenuscrollarea_ability_list", typeid(AbilityMenuScrollArea)},
        {"lootscrollarea_loot", typeid(LootScrollArea)},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<MenuItem> item = test::MakeRegisteredItem(c.name);
        ASSERT_NE(item, nullptr) << c.name;
        // Applied to a reference to a polymorphic object, typeid gives the object's dynamic type.
        // The comparison is exact, so a class derived from the expected one fails too.
        const MenuItem& made = *item;
        EXPECT_EQ(typeid(made), c.type) << c.name;
    }
    // A level bar only shows.
    EXPECT_FALSE(test::MakeRegisteredItem("difficultybar_x")->CanFocus());
}

} // namespace hud_widget_types_test
} // namespace qrn
