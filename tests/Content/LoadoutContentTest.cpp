// The bundle's loadout layouts: the menu's title, rows area and prompt bar, each row's five slot
// buttons from the layout with their marks, and the slots' placeholder icons; the inventory's grid,
// status strip and prompts, and the three kinds of buttons its cells are.
#include <memory>
#include <string>
#include <unordered_map>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Base/NameIdTable.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/InventoryMenu.h"
#include "Game/Hud/Menus/LoadoutButton.h"
#include "Game/Hud/Menus/LoadoutMenu.h"
#include "Game/Hud/StatusBar.h"
#include "Game/Rules/LocalizedText.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn::test {
namespace {

// Runs the loadout and inventory menus on the bundle's own layouts with English texts. The
// constructor prepares the settings and strings before a test body builds a menu, so a label's
// text can be compared with a literal.
class LoadoutContentTest : public HudContentFixture
{
protected:
    LoadoutContentTest()
    {
        // The order matters: the main thread is recorded first, and the language setting is
        // declared as "en" before SelectLanguage is given the "Language" prefix.
        RecordMainThread();
        settings_.Declare("Language.Custom", "", Variant("en"), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        strings_.SelectLanguage("Language");
    }

    // Declared before strings_, so it is constructed first and destroyed last.
    SettingsHandler settings_;
    LocalizationHandler strings_;
    // NameIdTable takes this address, so the counter lives in the fixture and outlasts a table
    // local to a test.
    uint32_t counter_ = 0;
};

TEST_F(LoadoutContentTest, TheMenuHasItsTitleRowsAndPromptsAndEachRowItsFiveSlots)
{
    // The 2 asks for two rows, which the row count below confirms.
    auto menu = std::make_shared<LoadoutMenu>(&session_, &components_, 2);
    auto* title = dynamic_cast<Label*>(menu->FindChild("label_title"));
    // ASSERT rather than EXPECT where a pointer is used next: a missing part ends the test instead
    // of crashing it.
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->BuildText(), "Loadout");
    ASSERT_NE(menu->scrollArea, nullptr);
    ASSERT_NE(menu->bar, nullptr);
    EXPECT_EQ(menu->bar->entries.size(), 4u);
    ASSERT_EQ(menu->rows.size(), 2u);
    for (const LoadoutRow* row : menu->rows) {
        EXPECT_TRUE(row->HasAnimation("active"));
        EXPECT_TRUE(row->HasAnimation("idle"));
        // The slot number indexes both the row's buttons and kButtonNames, so the two must keep
        // the same order.
        for (int32_t slot = 0; slot < kLoadoutSlots; ++slot) {
            SCOPED_TRACE(slot);
            const std::shared_ptr<LoadoutButton>& button = row->buttons[static_cast<size_t>(slot)];
            ASSERT_NE(button, nullptr);
            // From the layout, not made in its place.
            EXPECT_EQ(button->name, LoadoutRow::kButtonNames[slot]);
            EXPECT_NE(button->currentAnimation, nullptr);
            EXPECT_NE(button->equippedAnimation, nullptr);
            EXPECT_NE(button->newMarker, nullptr);
            EXPECT_NE(button->frozenOverlay, nullptr);
            EXPECT_NE(button->frozenSelectedOverlay, nullptr);
        }
    }
    // The placeholder icons of empty slots and the confirmation's texts exist.
    TextureHandler& textures = GetTextureHandler(assets_);
    // The check is on the physical texture behind the returned handle, as the handle itself is not
    // compared.
    for (const char* icon : {"Icons/Symbols/icon_weapon", "Icons/Symbols/icon_utility", "Icons/Symbols/icon_hat"})
        EXPECT_NE(textures.GetTexture(icon).physical, nullptr) << icon;
    // A result equal to the key counts as a missing text.
    for (const char* key : {"popup_confirm_loadout_text", "popup_confirm_loadout_missing_crew_max", "loadout_done"})
        EXPECT_NE(Localize(key), key);
}

TEST_F(LoadoutContentTest, TheInventoryHasItsGridStatusAndPromptsAndEveryButtonKindExists)
{
    // One entry but three slots: the menu must make 3 cells, so the count follows Slots and empty
    // slots get a cell too.
    NameIdTable items(&counter_);
    items.Add("no_such_item");
    items.Slots = 3;
    // The item info map is empty, so the menu has to build without details for the entry in the
    // table.
    auto menu =
        std::make_shared<InventoryMenu>(&components_, &session_, std::unordered_map<int64_t, ItemEntryInfo>{}, &items,
                                        0, std::string(), InventoryMenu::kSelling, 0, 0, 4, nullptr, 240.0f, 150.0f);
    EXPECT_NE(menu->area, nullptr);
    ASSERT_NE(menu->statusBar, nullptr);
    EXPECT_NE(menu->statusBar->labelInfo, nullptr);
    EXPECT_NE(menu->statusBar->labelMoney, nullptr);
    ASSERT_NE(menu->bar, nullptr);
    EXPECT_EQ(menu->bar->entries.size(), 4u);
    EXPECT_EQ(menu->cells.size(), 3u);
    // Kinds 0, 1 and 2 are each made directly with the sprite set the menu itself uses, since the
    // menu's own cells need not cover all three.
    for (int32_t kind = 0; kind < 3; ++kind)
        EXPECT_NE(LoadoutButton::LoadoutButton_Kind(&components_, FindSpriteSet(menu->sprite.sprite), nullptr, kind,
                                                    fpVector2(), nullptr),
                  nullptr)
            << kind;
    for (const char* key : {"inventory_sell", "inventory_overload_n", "info_error_wrong_weapon_class"})
        EXPECT_NE(Localize(key), key);
}

} // namespace
} // namespace qrn::test
