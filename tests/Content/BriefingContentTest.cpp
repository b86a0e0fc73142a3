// The bundle's mission briefing: its layouts with every child the screens look up, the bundle's
// fonts and English strings, and the sample mission and bar as the map's briefing shows them.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Hud/Menus/EncounterDescriptionPanel.h"
#include "Game/Hud/Menus/MissionDescriptionScreen.h"
#include "Game/Hud/Menus/MissionHeader.h"
#include "Game/Hud/Menus/MissionInfoIcon.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Rules/LocalizedText.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn::test {
namespace {

// Builds the briefing header and the mission description screen from the bundle's own layouts and
// compares what their labels, marks and bar show. The constructor prepares the strings, the fonts
// and a two-node map first, because the screens are handed pointers to session_ and components_
// and are checked straight after they are built. CurrentNode decides which node a screen
// describes, so a test sets it, and the map if it needs another, before it makes the screen.
// TextOf and MarkNames turn the resulting labels and icons into plain strings for the comparisons.
class BriefingContentTest : public HudContentFixture
{
protected:
    BriefingContentTest()
    {
        RecordMainThread();
        // The tests compare against English literals such as "Start mission", so they depend on
        // this value being "en".
        settings_.Declare("Language.Custom", "", Variant("en"), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        strings_.SelectLanguage("Language");
        fonts_.Load(false, {});
        // components_ only borrows the font set. fonts_ belongs to this class and is destroyed
        // before the base fixture's members, so nothing in the base may use the pointer during its
        // own teardown.
        components_.fonts = &fonts_;
        session_.persistent = std::make_shared<Persistent>();
        // Matches the id of the first node assigned below, so a test that leaves it alone looks at
        // the mission.
        session_.persistent->CurrentNode = 1;
        // The map's recount writes the mission's stars; two here.
        session_.persistent->Encounters["mission_1"].ReputationAvailable = 2;
        // A node takes its id, its name, its encounter and its position. Both nodes here hold an
        // encounter; the last test passes an empty one instead.
        session_.spaceMap.Assign("tolva_reach",
                                 {SpaceMapNode(1, "mission_1", "mission_1", fpVector2()),
                                  SpaceMapNode(2, "bar_1", "bar_1", fpVector2(300.0f, 0.0f))},
                                 {});
    }

    // A missing label gives a text that no expectation contains, so the comparison fails with a
    // readable message instead of reading through a null pointer.
    static std::string TextOf(const Label* label) { return label != nullptr ? label->BuildText() : "<no label>"; }

    // Gives the sprite names in the panel's own icon order and keeps repeats, so two stars appear
    // as two equal entries and a comparison checks both count and order.
    static std::vector<std::string> MarkNames(const EncounterDescriptionPanel& panel)
    {
        std::vector<std::string> names;
        for (const EncounterDescriptionPanel::Icon& entry : panel.icons) {
            // A fatal ASSERT cannot be used in a function that returns a value. The failure is
            // recorded here and the null sprite is then skipped, which also leaves the returned
            // list one name short.
            EXPECT_NE(entry.icon->GetSprite(), nullptr);
            if (entry.icon->GetSprite() != nullptr)
                names.emplace_back(entry.icon->GetSprite()->GetName());
        }
        return names;
    }

    SettingsHandler settings_;
    LocalizationHandler strings_;
    // assets_ is a member of the base fixture and therefore already exists when this initializer
    // takes its address.
    FontSet fonts_{&assets_};
};

TEST_F(BriefingContentTest, TheFirstMissionShowsItsTitleTextMarksAndStartPrompt)
{
    auto header = std::make_shared<MissionHeader>(&session_, nullptr, &components_);
    // Fatal, because the following lines read through the label.
    ASSERT_NE(header->headerLabel, nullptr);
    EXPECT_NE(header->headerLabel->font, nullptr);
    EXPECT_GT(header->headerHeight, 0.0f);
    // BuildText leaves the image tag in the text, so the expected title includes it as written.
    EXPECT_EQ(TextOf(header->headerLabel), "{image icon_bundle_base}The First Boarding");
    // The two stars follow from the ReputationAvailable of 2 set in the constructor; changing that
    // number changes this list. The order counts as well.
    EXPECT_EQ(MarkNames(header->GetPanel()), (std::vector<std::string>{"mission_stars", "mission_stars", "summary_crew",
                                                                       "summary_crew", "summary_chest"}));
    for (const EncounterDescriptionPanel::Icon& entry : header->GetPanel().icons)
        EXPECT_EQ(entry.icon->GetLabel(), MissionInfoIcon::kFrozen);

    // The bundle's menus are the suite's: the switch is put back afterwards.
    auto& menus = const_cast<MenuDefinition&>(HudMenuSettings());
    const bool bundleDynamic = menus.SpaceMapBriefingDynamic;
    // Checked before the loop overwrites the switch, as this is the only point where the bundle's
    // own value can be seen.
    EXPECT_TRUE(bundleDynamic);
    // The text and the bar must be the same under both settings; the container is what differs.
    // Each message ends in 1 or 0 to tell which pass failed.
    for (bool dynamic : {true, false}) {
        menus.SpaceMapBriefingDynamic = dynamic;
        auto screen = std::make_shared<MissionDescriptionScreen>(&session_, &components_,
                                                                 MissionDescriptionScreen::kMapMode, nullptr);
        EncounterDescriptionPanel& panel = screen->GetPanel();
        ASSERT_NE(panel.descriptionLabel, nullptr) << dynamic;
        EXPECT_NE(panel.descriptionLabel->font, nullptr) << dynamic;
        EXPECT_EQ(TextOf(panel.descriptionLabel), Localize("encounter_mission_1_desc")) << dynamic;
        ASSERT_NE(screen->bar, nullptr) << dynamic;
        // Fatal, because the next line reads entry 1. That second entry is the one that starts the
        // mission.
        ASSERT_EQ(screen->bar->entries.size(), 2u) << dynamic;
        EXPECT_EQ(Localize(screen->bar->entries[1].textKey), "Start mission") << dynamic;
        // Checks both directions: the container must exist when the switch is on and must be null
        // when it is off.
        EXPECT_EQ(panel.container != nullptr, dynamic);
        if (dynamic) {
            EXPECT_NE(panel.frameBorder, nullptr);
            EXPECT_NE(panel.lowerDivider, nullptr);
            // The same marks as in the header: two stars, two crew marks and one chest make 5.
            EXPECT_EQ(panel.icons.size(), 5u);
            EXPECT_TRUE(panel.container->HasAnimation("intro"));
            EXPECT_TRUE(panel.container->HasAnimation("outro"));
        }
    }
    menus.SpaceMapBriefingDynamic = bundleDynamic;
}

TEST_F(BriefingContentTest, TheBarOffersItsShopWithoutMarks)
{
    // Node 2 is the bar in the constructor's map. It has to be chosen before the header is built,
    // since the header is read with no update in between.
    session_.persistent->CurrentNode = 2;
    auto header = std::make_shared<MissionHeader>(&session_, nullptr, &components_);
    EXPECT_EQ(TextOf(header->headerLabel), "{image icon_bundle_base}The Rusted Anchor");
    EXPECT_TRUE(header->GetPanel().icons.empty());
    auto screen = std::make_shared<MissionDescriptionScreen>(&session_, &components_,
                                                             MissionDescriptionScreen::kMapMode, nullptr);
    // Entry 1 is the same slot that reads "Start mission" at a mission, so the encounter decides
    // its text.
    EXPECT_EQ(Localize(screen->bar->entries[1].textKey), "Open shop");
}

// The sectors' nodes that hold no encounter: the map's bubble names each one and says what lies
// there, instead of the empty node's heading and text.
TEST_F(BriefingContentTest, EveryNodeWithoutAnEncounterHasItsOwnNameAndText)
{
    // Each name is also the stem of its string keys: "bar_1" leads to "location_bar_1_name" and
    // "location_bar_1_desc".
    const std::vector<std::string> nodes = {"start", "bar_1", "gate_1", "exit_1", "entry", "exit_2"};
    std::vector<SpaceMapNode> placed;
    for (size_t i = 0; i < nodes.size(); ++i)
        placed.emplace_back(static_cast<int32_t>(i + 1), nodes[i], "", fpVector2(300.0f * static_cast<float>(i), 0.0f));
    // Takes the place of the constructor's map. Ids count from 1, so index 2, "gate_1", has id 3
    // and stands at x = 600; the loop below sets CurrentNode with the same i + 1.
    session_.spaceMap.Assign("sector_1", placed, {});
    for (size_t i = 0; i < nodes.size(); ++i) {
        session_.persistent->CurrentNode = static_cast<int32_t>(i + 1);
        auto screen = std::make_shared<MissionDescriptionScreen>(&session_, &components_,
                                                                 MissionDescriptionScreen::kMapMode, nullptr);
        const EncounterDescriptionPanel& panel = screen->GetPanel();
        ASSERT_NE(panel.headerLabel, nullptr) << nodes[i];
        ASSERT_NE(panel.descriptionLabel, nullptr) << nodes[i];
        const std::string title = TextOf(panel.headerLabel);
        const std::string text = TextOf(panel.descriptionLabel);
        EXPECT_EQ(title, Localize("location_" + nodes[i] + "_name")) << nodes[i];
        // A location string that merely repeated the general heading would pass the line above,
        // and this one rejects it. The text is held against the empty encounter's description in
        // the same way.
        EXPECT_NE(title, Localize("menu_mission_description_header")) << nodes[i];
        EXPECT_EQ(text, Localize("location_" + nodes[i] + "_desc")) << nodes[i];
        EXPECT_NE(text, Localize("encounter_desc_empty")) << nodes[i];
    }
}

} // namespace
} // namespace qrn::test
