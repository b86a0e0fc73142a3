// The bundle's extras: the extras and contact layouts hold what their menus look up, and the
// credits text reads with the bundle's fonts into rows for this platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/FontSetDefinition.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Hud/Menus/ContactMenu.h"
#include "Game/Hud/Menus/CreditsMenu.h"
#include "Game/Hud/Menus/ExtrasMenu.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn {
namespace extras_content_test {

// Builds the extras, contact and credits menus over the bundle and checks the members they fill in
// while being constructed; no test here runs an update or a draw. The fixture adds a fallback
// language and the fonts of the "default" set to the base fixture, then hands the fonts to the
// shared components. That has to happen before a test body makes a menu, since each menu receives
// those components in its constructor.
class ExtrasContent : public test::HudContentFixture
{
protected:
    ExtrasContent()
    {
        // No language is loaded here: the credits come from the fallback language's file.
        settings_.Declare("Language.Fallback", "", Variant("en"), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        // The lookup can give null. The fixture then keeps an empty font set, and the tests still
        // run and report through their own checks.
        const FontSetDefinition* set = FontSetDefinition::Find("default");
        if (set != nullptr)
            for (const FontSetDefinition::FontMatch& match : set->fontMatches)
                fonts_.LoadFont(FontFileKey(match.file), match.name);
        components_.fonts = &fonts_;
    }

    SettingsHandler settings_;
    // Takes the address of the base fixture's asset handler, which is built before this member and
    // destroyed after it.
    FontSet fonts_{&assets_};
};

TEST_F(ExtrasContent, TheExtrasAndContactLayoutsHoldTheirParts)
{
    auto extras = std::make_shared<ExtrasMenu>(&components_);
    EXPECT_NE(extras->indicatorBar, nullptr);
    EXPECT_EQ(extras->buttons.size(), 3u);
    for (const char* segment : {"intro", "outro"})
        EXPECT_TRUE(extras->HasAnimation(segment)) << segment;
    auto contact = std::make_shared<ContactMenu>(&components_);
    EXPECT_NE(contact->bar, nullptr);
    EXPECT_NE(contact->top, nullptr);
    for (size_t i = 0; i < contact->buttons.size(); ++i)
        EXPECT_NE(contact->buttons[i], nullptr) << i;
}

TEST_F(ExtrasContent, TheCreditsReadIntoRowsForThisPlatform)
{
    auto credits = std::make_shared<CreditsMenu>(&components_, nullptr);
    EXPECT_NE(credits->label, nullptr);
    std::vector<std::string> texts;
    bool sideBySide = false;
    // One row with exactly two items is enough to set the flag, and later rows can't clear it. The
    // texts of both columns go into one flat list, so the searches below don't depend on which row
    // or column holds a line.
    for (const CreditsRow& row : credits->rows) {
        sideBySide = sideBySide || row.items.size() == 2;
        for (const boost::intrusive_ptr<TextLayout>& item : row.items)
            texts.push_back(item->text);
    }
    EXPECT_TRUE(sideBySide) << "a two-column row";
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Thanks"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Thank you for playing"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Console partners"), texts.end()) << "another platform's line";
}

} // namespace extras_content_test
} // namespace qrn
