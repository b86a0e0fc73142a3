// The bundle's screens after a mission: the summary's rows, its lower part and the star with its
// four labels and its spacing; the experience screen's lines, its rows' area and a sample crew
// member's row with its parts and its level-up; every member a party can hold counting toward a
// first level; the two effects, and the texts they show.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/OutsetDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Hud/Menus/ExperienceMenu.h"
#include "Game/Hud/Menus/ExperienceMenuSub.h"
#include "Game/Hud/Menus/MissionInfoIcon.h"
#include "Game/Hud/Menus/MissionSummaryMenu.h"
#include "Game/Hud/Menus/MissionSummaryMenuSub.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn::test {
namespace {

// Builds the two after-mission menus from the bundle's assets and inspects their public parts
// straight after construction, with no update between. The summary takes a hand-filled view that
// points at an encounter record. The experience menu gets only the two amounts and the world as
// input, so the party and its crew records must be in session_.persistent before the menu is made.
// The last test needs no menu and asks the effect file for its effects by name.
class AfterMissionContentTest : public HudContentFixture
{
protected:
    // The experience tests dereference session_.persistent directly, so each test starts with an
    // empty party in a new campaign.
    AfterMissionContentTest() { session_.persistent = std::make_shared<Persistent>(); }

    // Initialized after the base class and destroyed before it, so components_ and assets_ exist
    // for as long as the texts do.
    BundleTexts texts_{components_, assets_};
};

TEST_F(AfterMissionContentTest, TheSummaryHasItsRowsItsLowerPartAndItsStars)
{
    // The view holds a pointer to this record, not a copy. Declared ahead of the view and the
    // menu, the record is destroyed after both.
    EncounterProgress record;
    record.ReputationAvailable = 3;
    MissionSummaryView view;
    view.record = &record;
    view.possibleReputation = 2;
    view.earnedReputation = 1;
    view.masterLootCount = 1;
    view.fallenCrew = 1;
    auto menu = std::make_shared<MissionSummaryMenu>(&components_, view);
    // Goes by index up to RowCount, so a row added to the menu is covered here without an edit.
    for (size_t row = 0; row < MissionSummaryMenu::RowCount; ++row) {
        SCOPED_TRACE(row);
        // The cast gives null both for a missing child and for one that is not a Label, and the
        // assertion stops the test before the pointer is used.
        const auto* label = dynamic_cast<const Label*>(menu->rows[row].label);
        ASSERT_NE(label, nullptr);
        // Rows start out hidden: nothing has updated the menu yet.
        EXPECT_TRUE(label->hidden);
        EXPECT_NE(label->BuildText(), "!MISSING LINE!");
        EXPECT_NE(menu->rows[row].panel, nullptr);
        ASSERT_FALSE(menu->rows[row].icons.empty());
        const Sprite* star = menu->rows[row].icons.front()->GetSprite();
        ASSERT_NE(star, nullptr);
        // A label may begin on frame 0, so the check is for at least 0; a negative start counts as
        // a label the star does not have.
        for (const char* name :
             {MissionInfoIcon::kFrozen, MissionInfoIcon::kIntro, MissionInfoIcon::kIdle, MissionInfoIcon::kOutro})
            EXPECT_GE(star->GetLabelStart(name), 0) << name;
    }
    EXPECT_NE(menu->totalLine, nullptr);
    // The star's "bounds" child sets the spacing, not the default.
    EXPECT_NE(menu->iconSpacing.x, MissionSummaryMenu::kDefaultIconSpacing);
    // A zero or negative spacing could also differ from the default, so the sign needs a check of
    // its own to keep the stars from stacking or running backwards.
    EXPECT_GT(menu->iconSpacing.x, 0.0f);
    const MissionSummaryMenuSub& sub = *menu->sub;
    EXPECT_NE(sub.missionLabel, nullptr);
    EXPECT_NE(sub.missionPanel, nullptr);
    EXPECT_NE(sub.territoryLabel, nullptr);
    EXPECT_NE(sub.territoryPanel, nullptr);
    EXPECT_NE(sub.territoryDigit, nullptr);
    ASSERT_NE(sub.changeYes, nullptr);
    ASSERT_NE(sub.changeNo, nullptr);
    // Compared through the text table rather than with a literal, so rewording the text does not
    // break the test.
    EXPECT_EQ(sub.changeNo->BuildText(), Localize("mission_summary_change_no"));
    ASSERT_NE(sub.bar, nullptr);
    // Three matches ReputationAvailable above. The view's 2 possible and 1 earned differ on
    // purpose, so a count that followed either of them would fail here.
    EXPECT_EQ(sub.stars.size(), 3u);
    // A key that comes back as its own text counts as missing. The comparison is exact, so a text
    // such as "Continue" passes.
    EXPECT_NE(Localize("continue"), "continue");
}

TEST_F(AfterMissionContentTest, TheExperienceScreenHasItsLinesAndASampleMembersRow)
{
    const PersonaDefinition& persona = PersonaDefinition::Get("piper");
    Persistent& campaign = *session_.persistent;
    ExperienceState record;
    record.Persona = &persona;
    record.Experience[ExperienceMenu::kExperienceName] = 120;
    // The crew record carries the points, while the party entry added next is what gives the
    // member a row. Both are needed before the menu is built.
    campaign.Crew["piper"] = record;
    campaign.Inventory.Party.push_back(campaign.Inventory.CrewTable.Add("piper"));
    // 40 is the objective's amount and 20 the loot's, the same order the test of every member
    // uses.
    auto menu = std::make_shared<ExperienceMenu>(&components_, &world_, 40, 20, 0);
    for (size_t line = 0; line < ExperienceMenu::LineCount; ++line) {
        SCOPED_TRACE(line);
        const auto* label = dynamic_cast<const Label*>(menu->lines[line].label);
        ASSERT_NE(label, nullptr);
        EXPECT_NE(label->BuildText(), "!MISSING LINE!");
        ASSERT_NE(menu->lines[line].value, nullptr);
        EXPECT_NE(menu->lines[line].icon, nullptr);
    }
    EXPECT_NE(menu->totalLinePanel, nullptr);
    // 40 + 20 = 60, and a party of one takes the whole sum.
    EXPECT_EQ(menu->lines[ExperienceMenu::Share].value->BuildText(), "60");
    ASSERT_NE(menu->sub->area, nullptr);
    ASSERT_NE(menu->sub->bar, nullptr);
    // One party member makes exactly one row, which also makes rows[0] below valid to read.
    ASSERT_EQ(menu->sub->rows.size(), 1u);
    const ExperienceRow& row = *menu->sub->rows[0].row;
    EXPECT_NE(row.frameCrew, nullptr);
    EXPECT_NE(row.frameCrewDead, nullptr);
    EXPECT_NE(row.overlayDead, nullptr);
    ASSERT_NE(row.expLabel, nullptr);
    ASSERT_NE(row.levelLabel, nullptr);
    EXPECT_NE(row.bar, nullptr);
    EXPECT_NE(row.portrait.physical, nullptr);
    EXPECT_TRUE(row.HasAnimation(ExperienceMenu::kLevelAnimation));
    EXPECT_TRUE(row.HasAnimation("idle"));
    // 120 points of the thresholds 0, 100, 250: level 1, on the way to 250.
    EXPECT_EQ(row.expLabel->BuildText(), "120 / 250");
    // Looks for the digit alone, because the words around it belong to the translation. 100 <= 120
    // < 250 makes the level 1.
    EXPECT_NE(row.levelLabel->BuildText().find('1'), std::string::npos);
    EXPECT_NE(Localize(ExperienceRow::kMaxLevelKey), ExperienceRow::kMaxLevelKey);
}

// The captain, the outsets' crewmates and the encounters' recruits: each new to the screen's
// experience has a row at level 0 counting toward the first threshold, never "Maximum level", and
// room above the share for the battle to store it.
TEST_F(AfterMissionContentTest, EveryMemberAPartyCanHoldCountsTowardItsFirstLevel)
{
    // A set, so a name that is both a crewmate and a recruit, or listed by several definitions, is
    // tested once.
    std::set<std::string> members = {Constants::GetDefault().Captain.str()};
    const DefinitionTable<OutsetDefinition>& outsets = TableOf<OutsetDefinition>();
    for (size_t i = 0; i < outsets.size(); ++i)
        for (const OutsetCrewMember& crewmate : outsets.At(i).Crew)
            members.insert(crewmate.Name.str());
    const DefinitionTable<EncounterDefinition>& encounters = TableOf<EncounterDefinition>();
    for (size_t i = 0; i < encounters.size(); ++i)
        for (const mapped_const_string_ref& recruit : encounters.At(i).Recruits)
            members.insert(recruit.str());
    // Pins one known name, so a gathering step that lost it fails here instead of quietly testing
    // fewer members.
    ASSERT_EQ(members.count("crew_gunner"), 1u);
    const std::vector<int32_t>& thresholds = ExperienceDefinition::Get(ExperienceMenu::kExperienceName).Amounts;
    // Entry 0 is the start and entry 1 the first level, so two entries are the least that allow a
    // level-up. With 0, 100, 250 the expected text is "0 / 100".
    ASSERT_GE(thresholds.size(), 2u);
    const std::string towardFirst = "0 / " + std::to_string(thresholds[1]);
    constexpr int32_t kObjective = 40;
    constexpr int32_t kLoot = 20;
    // Computed for a party of one, which is the party each pass of the loop below sets up.
    const int32_t share = ExperienceMenu::ShareOf(kObjective + kLoot, 1);
    for (const std::string& name : members) {
        SCOPED_TRACE(name);
        // A new campaign for each member keeps the party at one. Reusing the old one would add a
        // row per pass and split the share.
        session_.persistent = std::make_shared<Persistent>();
        Persistent& campaign = *session_.persistent;
        // Nothing here fills Crew, so the entry has to come from the new Persistent itself; a name
        // without one cannot be given experience.
        const auto record = campaign.Crew.find(name);
        ASSERT_NE(record, campaign.Crew.end()) << "no persona";
        campaign.Inventory.Party.push_back(campaign.Inventory.CrewTable.Add(name));
        auto menu = std::make_shared<ExperienceMenu>(&components_, &world_, kObjective, kLoot, 0);
        ASSERT_EQ(menu->sub->rows.size(), 1u);
        const ExperienceRowState& row = menu->sub->rows[0];
        EXPECT_EQ(row.level, 0);
        EXPECT_TRUE(menu->sub->CanLevel(row));
        EXPECT_EQ(row.row->expLabel->BuildText(), towardFirst);
        // Storing stops at this maximum, so it must be no lower than the share of 60 points for
        // the reward to fit whole.
        EXPECT_GE(ExperienceState::GetMaxExperience(record->second, ExperienceMenu::kExperienceName), share);
    }
}

TEST_F(AfterMissionContentTest, TheEffectsOfTheExperienceScreenExist)
{
    // The level effect is named by the menu and the glint by its sub-menu, yet both must be found
    // in this one effect file.
    ParticleManager particles(&assets_, ExperienceMenuSub::kEffectFile);
    for (const char* name : {ExperienceMenu::kLevelEffect, ExperienceMenuSub::kGlintEffect})
        EXPECT_NE(particles.CreateEffect(name), nullptr) << name;
}

} // namespace
} // namespace qrn::test
