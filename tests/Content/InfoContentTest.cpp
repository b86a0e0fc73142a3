// The bundle's item information layouts: every child the panels look up, with the bundle's
// fonts; the attribute item; the placeholder pictures and attribute icons; the bundle's weapons
// and utilities shown with their texts.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/Menus/InfoPanel.h"
#include "Game/Hud/Menus/InfoPanelCrew.h"
#include "Game/Hud/Menus/InfoScreen.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn::test {
namespace {

class InfoContentTest : public HudContentFixture
{
protected:
    InfoContentTest() { screen_ = std::make_shared<InfoScreen>(&components_, nullptr); }

    static void ExpectLabel(const Label* label, const char* name)
    {
        ASSERT_NE(label, nullptr) << name;
        EXPECT_NE(label->font, nullptr) << name;
    }

    // The bundle's English tables, the panels' own included.
    BundleTexts texts_{components_, assets_};
    std::shared_ptr<InfoScreen> screen_;
};

TEST_F(InfoContentTest, EveryPanelHoldsTheChildrenItLooksUp)
{
    for (const std::shared_ptr<InfoPanel>& panel : {std::static_pointer_cast<InfoPanel>(screen_->crewPanel),
                                                    std::static_pointer_cast<InfoPanel>(screen_->weaponPanel),
                                                    std::static_pointer_cast<InfoPanel>(screen_->utilityPanel),
                                                    std::static_pointer_cast<InfoPanel>(screen_->miscPanel)}) {
        ExpectLabel(panel->nameLabel, "label_name");
        ExpectLabel(panel->classLabel, "label_class");
        ExpectLabel(panel->descriptionLabel, "label_description");
        EXPECT_NE(panel->imagePanel, nullptr);
        EXPECT_NE(panel->portraitPanel, nullptr);
        EXPECT_TRUE(panel->portraitPanel->hidden);
        EXPECT_TRUE(panel->HasAnimation("intro"));
    }
    for (const std::shared_ptr<InfoPanel>& panel : {std::static_pointer_cast<InfoPanel>(screen_->weaponPanel),
                                                    std::static_pointer_cast<InfoPanel>(screen_->utilityPanel),
                                                    std::static_pointer_cast<InfoPanel>(screen_->miscPanel)})
        ExpectLabel(panel->valueLabel, "label_value");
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
    crew.SetStats(stats);
    ASSERT_EQ(crew.attributesPanel->children.size(), 4u);
    float right = 0.0f;
    for (const std::shared_ptr<MenuItem>& item : crew.attributesPanel->children) {
        const auto& attribute = dynamic_cast<const InfoPanelAttribute&>(*item);
        ExpectLabel(attribute.label, "label_attribute");
        EXPECT_NE(attribute.iconPanel, nullptr);
        EXPECT_NE(attribute.iconTexture.physical, nullptr);
        EXPECT_GE(attribute.layoutRect.x, right);
        right = attribute.layoutRect.x + attribute.layoutRect.width;
    }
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
    screen_->Show("scattergun", "pistol");
    ASSERT_EQ(screen_->GetCurrentPanel(), screen_->weaponPanel.get());
    const InfoPanelWeapon& weapon = *screen_->weaponPanel;
    EXPECT_NE(weapon.nameLabel->BuildText().find("Scattergun"), std::string::npos);
    EXPECT_NE(weapon.damageLabel->BuildText().find("2-4"), std::string::npos);
    EXPECT_NE(weapon.damageLabel->BuildText().find("(3)"), std::string::npos);
    EXPECT_EQ(weapon.valueLabel->textKey, "info_value");
    EXPECT_NE(weapon.valueLabel->BuildText().find_first_of("0123456789"), std::string::npos);

    screen_->Show("spring_boots");
    ASSERT_EQ(screen_->GetCurrentPanel(), screen_->utilityPanel.get());
    const InfoPropertyLabels& labels = screen_->utilityPanel->properties;
    const Label* shown = labels.singleLabel->hidden ? labels.doubleLabel : labels.singleLabel;
    const std::string properties = shown->BuildText();
    EXPECT_NE(properties.find("+2 move"), std::string::npos) << properties;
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

} // namespace
} // namespace qrn::test
