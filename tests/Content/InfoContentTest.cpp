// The bundle's item information layouts: every child the panels look up, with the bundle's
// fonts; the attribute item; the placeholder pictures and attribute icons; the bundle's weapons,
// utilities, treasure and hat shown with their texts and pictures; a member of a campaign's crew.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/Menus/InfoPanel.h"
#include "Game/Hud/Menus/InfoPanelCrew.h"
#include "Game/Hud/Menus/InfoScreen.h"
#include "Game/Persistence/CrewLoadoutQueries.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn::test {
namespace {

// The worker that loads the panels' pictures and the main thread's queue of their completions,
// for as long as the fixture lives.
class PictureQueues
{
public:
    PictureQueues() { CreateWorkQueues(); }
    ~PictureQueues()
    {
        // Gives loads that are still running time to finish before the queues go. The wait ends
        // after ten seconds even if the worker is still busy.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (GetWorkerQueue()->IsBusy() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Runs the completions that finished loads left for this thread. This has to come after
        // the wait, which lets the last of them arrive, and before the queues are destroyed.
        MainThreadQueue::Pump();
        DestroyWorkQueues();
    }
    // The destructor destroys the shared queues, so a copy would destroy them a second time.
    PictureQueues(const PictureQueues&) = delete;
    PictureQueues& operator=(const PictureQueues&) = delete;
};

// Holds an info screen made from the bundle's layouts, with the work queues and texts it needs
// around it. The tests drive it through Show and then read the labels of the panel it selects.
class InfoContentTest : public HudContentFixture
{
protected:
    // The null session means there is no campaign behind this screen: items can be shown by name,
    // while the crew member test makes its own session and screen.
    InfoContentTest() { screen_ = std::make_shared<InfoScreen>(&components_, nullptr); }

    // The ASSERT leaves just this helper, so a missing label is reported by name and the calling
    // test goes on to check the next one. ASSERT macros also need a function that returns void, as
    // this one does.
    static void ExpectLabel(const Label* label, const char* name)
    {
        ASSERT_NE(label, nullptr) << name;
        EXPECT_NE(label->font, nullptr) << name;
    }

    // Declared first, so the queues exist before the constructor body builds the screen, and they
    // are destroyed after screen_ and texts_.
    PictureQueues queues_;
    // The bundle's English tables, the panels' own included.
    BundleTexts texts_{components_, assets_};
    std::shared_ptr<InfoScreen> screen_;
};

TEST_F(InfoContentTest, EveryPanelHoldsTheChildrenItLooksUp)
{
    // The casts to the base type give the braced list one element type; without them the four
    // different panel pointers could not share it.
    for (const std::shared_ptr<InfoPanel>& panel : {std::static_pointer_cast<InfoPanel>(screen_->crewPanel),
                                                    std::static_pointer_cast<InfoPanel>(screen_->weaponPanel),
                                                    std::static_pointer_cast<InfoPanel>(screen_->utilityPanel),
                                                    std::static_pointer_cast<InfoPanel>(screen_->miscPanel)}) {
        ExpectLabel(panel->nameLabel, "label_name");
        ExpectLabel(panel->classLabel, "label_class");
        ExpectLabel(panel->descriptionLabel, "label_description");
        EXPECT_NE(panel->imagePanel, nullptr);
        EXPECT_NE(panel->portraitPanel, nullptr);
        // Nothing has been shown yet, so this is the state the panel starts in: the portrait's
        // place exists but stays hidden.
        EXPECT_TRUE(panel->portraitPanel->hidden);
        EXPECT_TRUE(panel->HasAnimation("intro"));
    }
    // The crew panel is left out here, because a value label is expected of the three item panels
    // alone.
    for (const std::shared_ptr<InfoPanel>& panel : {std::static_pointer_cast<InfoPanel>(screen_->weaponPanel),
                                                    std::static_pointer_cast<InfoPanel>(screen_->utilityPanel),
                                                    std::static_pointer_cast<InfoPanel>(screen_->miscPanel)})
        ExpectLabel(panel->valueLabel, "label_value");
    // The weapon and utility panels share this group of labels: one label and panel for a single
    // column of properties and another pair for two columns.
    for (const InfoPropertyLabels* labels : {&screen_->weaponPanel->properties, &screen_->utilityPanel->properties}) {
        ExpectLabel(labels->singleLabel, "label_properties_single");
        ExpectLabel(labels->doubleLabel, "label_properties_double");
        EXPECT_NE(labels->singlePanel, nullptr);
        EXPECT_NE(labels->doublePanel, nullptr);
    }
    ExpectLabel(screen_->weaponPanel->damageLabel, "label_damage_value");
    ExpectLabel(screen_->weaponPanel->criticalLabel, "label_critical_value");
    const InfoPanelCrew& crew = *screen_->crewPanel;
    ExpectLabel(crew.expLabel, "label_exp");
    ExpectLabel(crew.expNextLabel, "label_exp_next");
    for (MenuItem* item : {crew.attributesPanel, crew.abilitiesPanel, crew.xpIcon, crew.xpIconSmall})
        EXPECT_NE(item, nullptr);
}

TEST_F(InfoContentTest, TheCrewPanelMakesAttributeItemsWithTheirIcons)
{
    InfoPanelCrew& crew = *screen_->crewPanel;
    CrewStats stats;
    stats.hitPoints = 8;
    stats.rangedBase = 3;
    stats.rangedExtra = 2;
    // The stats are set directly, with no crew member or session, so the test covers the making of
    // the items apart from how a campaign's stats are worked out.
    crew.SetStats(stats);
    ASSERT_EQ(crew.attributesPanel->children.size(), 4u);
    // Right edge of the item before, starting at 0. Each item has to begin at or beyond it, which
    // proves that the icons and texts stand in a row from left to right without overlapping.
    float right = 0.0f;
    for (const std::shared_ptr<MenuItem>& item : crew.attributesPanel->children) {
        const auto& attribute = dynamic_cast<const InfoPanelAttribute&>(*item);
        ExpectLabel(attribute.label, "label_attribute");
        EXPECT_NE(attribute.iconPanel, nullptr);
        EXPECT_NE(attribute.iconTexture.physical, nullptr);
        EXPECT_GE(attribute.layoutRect.x, right);
        right = attribute.layoutRect.x + attribute.layoutRect.width;
    }
    // The third item is the ranged damage, written as base to base plus extra: 3 and 3 + 2 give
    // "3-5".
    EXPECT_EQ(dynamic_cast<const InfoPanelAttribute&>(*crew.attributesPanel->children[2]).label->BuildText(), "3-5");
}

TEST_F(InfoContentTest, ThePlaceholderPicturesAreInTheBundle)
{
    TextureHandler& textures = GetTextureHandler(assets_);
    for (const char* name : {InfoScreen::kPlaceholderPortrait, InfoScreen::kPlaceholderEmptySlot})
        EXPECT_NE(textures.GetTexture(name).physical, nullptr) << name;
}

TEST_F(InfoContentTest, TheBundleItemsOpenTheirPanels)
{
    // The second name is the item to compare with; the calls with one name show the item by
    // itself.
    screen_->Show("scattergun", "pistol");
    ASSERT_EQ(screen_->GetCurrentPanel(), screen_->weaponPanel.get());
    const InfoPanelWeapon& weapon = *screen_->weaponPanel;
    EXPECT_NE(weapon.nameLabel->BuildText().find("Scattergun"), std::string::npos);
    EXPECT_NE(weapon.damageLabel->BuildText().find("2-4"), std::string::npos);
    EXPECT_NE(weapon.damageLabel->BuildText().find("(3)"), std::string::npos);
    EXPECT_EQ(weapon.valueLabel->textKey, "info_value");
    // Looks for some digit in the built text and leaves the exact amount to the sample item test
    // below.
    EXPECT_NE(weapon.valueLabel->BuildText().find_first_of("0123456789"), std::string::npos);

    screen_->Show("spring_boots");
    ASSERT_EQ(screen_->GetCurrentPanel(), screen_->utilityPanel.get());
    const InfoPropertyLabels& labels = screen_->utilityPanel->properties;
    // The properties appear in one of the two labels, depending on the layout the panel chose, so
    // the text is read from the one that is not hidden.
    const Label* shown = labels.singleLabel->hidden ? labels.doubleLabel : labels.singleLabel;
    const std::string properties = shown->BuildText();
    EXPECT_NE(properties.find("+2 move"), std::string::npos) << properties;
    // The boots change the walking distance, so no property line may mention running.
    EXPECT_EQ(properties.find("run"), std::string::npos) << properties;
    EXPECT_NE(properties.find("+50% critical chance"), std::string::npos) << properties;
    EXPECT_NE(properties.find("Adds Field surgery"), std::string::npos) << properties;
    EXPECT_NE(properties.find("Jumps higher"), std::string::npos) << properties;

    for (const char* name : {"gold_idol", "Royalists_tricorne"}) {
        screen_->Show(name);
        EXPECT_EQ(screen_->GetCurrentPanel(), screen_->miscPanel.get()) << name;
        EXPECT_FALSE(screen_->miscPanel->nameLabel->BuildText().empty()) << name;
    }
}

// Runs the main thread's queue until the panel holds the picture it wants; false after ten seconds.
bool WaitForPicture(const InfoPanel& panel)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A loaded texture is not enough: the panel may still hold the picture of the item shown
    // before. The name must also match the wanted one.
    while (panel.picture.physical == nullptr || std::string(panel.picture.name.c_str()) != panel.wantedPicture) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Loads finish on the worker, but their completions run here. Without this call the
        // picture would not reach the panel and the loop would last until the deadline.
        MainThreadQueue::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST_F(InfoContentTest, EachSampleItemOpensItsPanelWithItsTextsAndPicture)
{
    // One row for each item: the name passed to Show, the panel expected to open, the exact texts
    // of its name, class and value labels, and whether it asks for a picture. An empty string
    // means that the label must build to nothing.
    struct Case
    {
        const char* item;
        InfoPanel* panel;
        const char* shownName;
        const char* classLine;
        const char* value;
        bool picture;
    } const cases[] = {
        // Two classes of weapon: a standard pistol and a rare scattergun, sold at their factors.
        {"pistol", screen_->weaponPanel.get(), "Pistol (Standard)", "Pistol - Tier 0", "Value: 20", true},
        {"scattergun", screen_->weaponPanel.get(), "Scattergun (Rare)", "Scattergun - Tier 1", "Value: 12", true},
        {"spring_boots", screen_->utilityPanel.get(), "Spring boots", "", "Value: 25", true},
        {"gold_idol", screen_->miscPanel.get(), "Gold idol", "", "Value: 60", true},
        // A hat has no value and no picture.
        {"Royalists_tricorne", screen_->miscPanel.get(), "Tricorne", "", "", false},
        {"no_such_item", screen_->miscPanel.get(), "", "", "", false},
    };
    // The cases run on one screen in table order, so they also prove that old texts are cleared:
    // the hat opens the same panel as the gold idol, and "Value: 60" has to become empty again.
    // The unknown item then has to clear the hat's name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        screen_->Show(c.item);
        ASSERT_EQ(screen_->GetCurrentPanel(), c.panel);
        EXPECT_EQ(c.panel->nameLabel->BuildText(), c.shownName);
        EXPECT_EQ(c.panel->classLabel->BuildText(), c.classLine);
        EXPECT_EQ(c.panel->valueLabel->BuildText(), c.value);
        // Checks both ways: an item with a picture must ask for one, and an item without must
        // leave the wish empty, not keep the one of the item before.
        EXPECT_EQ(c.panel->wantedPicture.empty(), !c.picture);
        if (c.picture)
            EXPECT_TRUE(WaitForPicture(*c.panel));
    }
    // The utility's added action and the scattergun's figures beside the pistol it is compared with.
    screen_->Show("spring_boots");
    const InfoPropertyLabels& labels = screen_->utilityPanel->properties;
    const Label* shown = labels.singleLabel->hidden ? labels.doubleLabel : labels.singleLabel;
    EXPECT_NE(shown->BuildText().find("Adds Field surgery"), std::string::npos) << shown->BuildText();
    // With the pistol as the second name, the critical label also carries the difference between
    // the two weapons.
    screen_->Show("scattergun", "pistol");
    EXPECT_NE(screen_->weaponPanel->criticalLabel->BuildText().find("+2"), std::string::npos);
}

TEST_F(InfoContentTest, ACampaignCrewMemberShowsTheCrewPanelAndOneWithoutActorTheEmptyPanel)
{
    auto campaign = std::make_shared<Persistent>();
    campaign->Summary.DifficultyName = "Regular";
    CrewInventory& roster = campaign->Inventory;
    // Each member needs both entries: the name in the crew table and a loadout row under the same
    // name.
    for (const char* name : {"piper", "ruby"}) {
        roster.CrewTable.Add(name);
        roster.Rows.FindOrAdd(name);
    }
    // Taken after the loop has added both rows, so no row is added while this reference is in use.
    CrewLoadout& piper = *roster.Rows.Find("piper");
    // A loadout slot holds what ItemTable.Add returns for the item, not the item's name.
    piper.Values[kLoadoutWeapon] = roster.ItemTable.Add("scattergun");
    piper.Values[kLoadoutUtility1] = roster.ItemTable.Add("spring_boots");
    GameSession session(campaign);
    // A screen of its own, since the fixture's has no session. It is declared after the session
    // and so is destroyed before it.
    InfoScreen screen(&components_, &session);

    screen.Show("piper");
    const InfoPanelCrew& crew = *screen.crewPanel;
    ASSERT_EQ(screen.GetCurrentPanel(), &crew);
    EXPECT_EQ(crew.nameLabel->BuildText(), "Piper Quill");
    EXPECT_EQ(crew.classLabel->BuildText(), "Captain - Level 0");
    EXPECT_FALSE(crew.descriptionLabel->BuildText().empty());
    EXPECT_EQ(crew.expLabel->BuildText(), "0");
    EXPECT_EQ(crew.expNextLabel->BuildText(), "Next level: 100");
    // 10 hit points; walks 4 + 2 with the boots; the scattergun's 2-4 and critical 2; strikes 2.
    std::vector<std::string> attributes;
    for (const InfoPanelAttributeEntry& entry : crew.attributes)
        attributes.push_back(entry.text);
    // The third entry runs from the weapon's low damage to its high damage plus the critical: 2 to
    // 4 + 2 gives "2-6". The second is the walk of 4 plus the 2 of the boots.
    EXPECT_EQ(attributes, (std::vector<std::string>{"10", "6", "2-6", "2"}));
    EXPECT_TRUE(WaitForPicture(crew));

    // Ruby has a persona and a place in the crew, but no actor to compose.
    screen.Show("ruby");
    // The same screen has just shown the other member, so this also checks that it leaves the crew
    // panel. The empty name shows that the miscellaneous panel opens without content.
    EXPECT_EQ(screen.GetCurrentPanel(), screen.miscPanel.get());
    EXPECT_EQ(screen.miscPanel->nameLabel->BuildText(), "");
}

} // namespace
} // namespace qrn::test
