// The action description panel: the texts of the chosen action, the damage columns with their
// wrap filler, critical, base and ammunition lines and the total, the charge levels, and the
// dynamic panel's fade and size.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/UI/Frame.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Battle/ActionChange.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/PerkKinds.h"

#include "tests/Game/Hud/ActionBarFixture.h"
#include "tests/Support/LocalizedContent.h"
#include "tests/Support/TestFont.h"

namespace qrn::test {
namespace {

// Each entry is a key, a tab, its text and a newline. desc_missing has no entry because one case
// needs a description that localizes to nothing, so adding that key would break it. The square
// brackets and the bar in the last two entries are the marks the charge counter cases look for in
// the values.
constexpr const char* kActionsUIDescTexts = "name_shot\tAim shot\n"
                                            "term_free_action\tFree\n"
                                            "ability_cooldown_1\tCooldown %1% turn\n"
                                            "ability_cooldown_n\tCooldown %1% turns\n"
                                            "desc_shot\tShoots once\n"
                                            "term_damage\tDamage\n"
                                            "term_melee\tMelee\n"
                                            "term_critical\tCritical\n"
                                            "term_ammo\tShot\n"
                                            "term_damage_total\tTotal\n"
                                            "src_scope\tScope\n"
                                            "src_long\tAn extremely long source name\n"
                                            "src_hidden\tHidden\n"
                                            "src_grip\tGrip\n"
                                            "perk_steady\tSteady\n"
                                            "action_ghost_charge_ui_charges_title\tCharges\n"
                                            "action_ghost_charge_ui_damage_title\tDamage per charge\n"
                                            "action_ghost_charge_ui_heal_title\tHeal per charge\n"
                                            "action_ghost_charge_ui_num\t%1%\n"
                                            "action_ghost_charge_ui_value\t%1%\n"
                                            "action_ghost_charge_ui_current_value\t[%1%]\n"
                                            "action_ghost_charge_ui_separator\t|\n";

// Amount is the low end of the range and AmountExtra its width, so (5, 2) is shown as 5-7 and (5,
// 0) as a plain 5. With separately false the damage gets no line of its own and is added to the
// base line instead.
DamageInfo ActionsUIDescDamage(int32_t amount, int32_t extra, bool separately = true)
{
    DamageInfo damage;
    damage.Amount = amount;
    damage.AmountExtra = extra;
    damage.DisplaySeparately = separately;
    return damage;
}

class ActionsUIDescriptionTest : public ActionBarTest
{
protected:
    // Header over the text, the two damage columns (names 100 wide) and the total line below.
    std::string AddDescriptionLayout(LayoutSprites& sprites) override
    {
        // Several expectations rest on these sizes. The header is 30 high and the text starts at
        // 40, which gives the gap of 10; the text area is 80 high, so it ends at 40 + 80 = 120
        // below the panel's top.
        sprites.AddBox("desc_header", 300.0f, 30.0f);
        sprites.AddBox("desc_body", 300.0f, 80.0f);
        sprites.AddBox("desc_column", 100.0f, 60.0f);
        sprites.AddBox("desc_cell", 100.0f, 20.0f);
        sprites.AddBox("desc_damage", 300.0f, 60.0f,
                       {{"label_damage_details_names", "desc_column", {0.0f, 0.0f}},
                        {"label_damage_details_values", "desc_column", {150.0f, 0.0f}},
                        {"panel_damage_details_divider", "desc_cell", {120.0f, 0.0f}}});
        sprites.AddBox("desc_total", 300.0f, 20.0f,
                       {{"label_damage_total_name", "desc_cell", {0.0f, 0.0f}},
                        {"label_damage_total_value", "desc_cell", {150.0f, 0.0f}}});
        sprites.AddBox("desc", 300.0f, 200.0f,
                       {{"label_desc_header__textalign$nw", "desc_header", {0.0f, 0.0f}},
                        {"label_desc_text__textalign$nw", "desc_body", {0.0f, 40.0f}},
                        {"panel_damage_details", "desc_damage", {0.0f, 130.0f}},
                        {"panel_damage_total", "desc_total", {0.0f, 180.0f}}});
        // The panel's name carries its anchor: with the suffix it is held at the bottom left,
        // which the framed panel needs. dynamic_ must therefore be set before this override runs.
        return dynamic_ ? "panel_action_desc__align$sw" : "panel_action_desc";
    }

    void SetDamage(const char* attack, const DamageInfo& damage)
    {
        // The cast gives write access to the actor definition the unit already uses, and an
        // existing entry for the same attack is replaced. The labels keep their old text until the
        // next Step or UpdateDescription.
        auto& definition = const_cast<ActorDefinition&>(unit_->GetActorDefinition());
        definition.Damage[mapped_const_string_ref::Intern(attack)] = damage;
    }

    // An attack that shows its damage details, chosen, with the labels given the test font.
    ActionPtr ChooseAttack(const char* attack = "Default")
    {
        // The order matters. The attack name, which is the key SetDamage stores under, goes into
        // the definition first; Build then creates the labels, GiveFonts needs those labels, and
        // only the Step after the selection gives the texts the tests read. Anything changed in a
        // definition after this call needs another Step.
        ActionPtr action = Give("shot", 0);
        DefinitionOf(action).DisplayDamageDetails = mapped_const_string_ref::Intern(attack);
        Build();
        GiveFonts();
        EXPECT_TRUE(bar_->SelectAction("shot"));
        Step();
        return action;
    }

    void GiveFonts()
    {
        // Call this after Build, since the labels must exist. The assertion inside the loop ends
        // only this helper and not the calling test. Marking the layout dirty makes each label
        // measure its text again with the new font, on which the wrapping and height checks
        // depend.
        for (Label* label : {bar_->descHeader, bar_->descText, bar_->damageNames, bar_->damageValues, bar_->totalName,
                             bar_->totalValue}) {
            ASSERT_NE(label, nullptr);
            label->font = font_.font.get();
            label->layoutDirty = true;
        }
    }

    // A missing label turns into a text that matches no expectation, so the test reports a
    // mismatch instead of reading through a null pointer.
    static std::string Text(Label* label) { return label != nullptr ? label->BuildText() : "<no label>"; }

    // The unit's bonus damages for shots as the tactics controller keeps them, each with the
    // text key of its source.
    void SetBonuses(const std::vector<std::pair<DamageInfo, const char*>>& bonuses)
    {
        // The two lists run in parallel: the source at an index names the damage at the same
        // index. They are cleared and filled together so that one case's bonuses never pair with
        // another case's names.
        unit_->bonusDamageDefault.clear();
        unit_->bonusDamageDefaultSources.clear();
        for (const auto& [damage, key] : bonuses) {
            unit_->bonusDamageDefault.push_back(damage);
            unit_->bonusDamageDefaultSources.push_back(mapped_const_string_ref::Intern(key));
        }
    }

    LocalizedContent texts_{{{"en", kActionsUIDescTexts}}};
    testing::TestFont font_;
    bool dynamic_ = false;
};

TEST_F(ActionsUIDescriptionTest, TheTextListsFreeCooldownDescriptionAndAReasonOnlyWithPointsLeft)
{
    struct Case
    {
        const char* name;
        bool free;
        int32_t cooldown;
        const char* description;
        const char* reason;
        int32_t actionPoints;
        bool chargeCounter;
        const char* shown;
    };
    // Each part that is present ends its own line, and the reason comes last without a newline.
    // The blank line appears only when there is text above the reason and no charge counter:
    // "Shoots once\n", then "\n", then the coloured reason. With 0 action points the reason and
    // its blank line both go, leaving "Shoots once\n".
    const Case cases[] = {
        {"free, one turn and a text", true, 1, "desc_shot", "", 1, false, "Free\nCooldown 1 turn\nShoots once\n"},
        {"several turns", false, 3, "", "", 1, false, "Cooldown 3 turns\n"},
        {"a text that localizes to nothing", false, 0, "desc_missing", "", 1, false, ""},
        {"a reason after a blank line", false, 0, "desc_shot", "Too far", 2, false,
         "Shoots once\n\n{color 1,0,0,1}Too far{color reset}"},
        {"no points left hides the reason", false, 0, "desc_shot", "Too far", 0, false, "Shoots once\n"},
        {"a reason alone has no blank line", false, 0, "", "Too far", 1, false, "{color 1,0,0,1}Too far{color reset}"},
        {"a charge counter takes the blank line", false, 0, "desc_shot", "Too far", 1, true,
         "Shoots once\n{color 1,0,0,1}Too far{color reset}"},
    };
    ActionPtr action = Give("shot", 0);
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionDefinition& definition = DefinitionOf(action);
        definition.Free = c.free;
        definition.Cooldown = c.cooldown;
        definition.LocalizedDescId = mapped_const_string_ref::Intern(c.description);
        action->reason = c.reason;
        unit_->actionPoints = c.actionPoints;
        // The index and the counter flag are written straight into the bar, so each case starts
        // from a known state without a selection step and UpdateDescription is the one call that
        // builds the text.
        bar_->selectedIndex = 0;
        bar_->showChargeDamage = c.chargeCounter;
        bar_->UpdateDescription(true, 0.1f);
        EXPECT_FALSE(bar_->descText->hidden);
        EXPECT_EQ(Text(bar_->descText), c.shown);
        EXPECT_EQ(bar_->descHeader->textKey, "name_shot");
    }
}

TEST_F(ActionsUIDescriptionTest, NothingIsDescribedForABaseActionOrAnotherFactionsUnit)
{
    ActionPtr action = Give("shot", 0);
    Build();
    bar_->selectedIndex = 0;
    bar_->UpdateDescription(true, 0.1f);
    // The panel has to be visible first, otherwise the checks for a hidden panel below could pass
    // without either condition having any effect.
    ASSERT_FALSE(bar_->descPanel->hidden);

    DefinitionOf(action).IsBaseAction = true;
    bar_->UpdateDescription(true, 0.1f);
    EXPECT_TRUE(bar_->descPanel->hidden);
    EXPECT_TRUE(bar_->descText->hidden);

    // The base action flag is taken back before the faction changes, so the second hiding can come
    // only from the faction.
    DefinitionOf(action).IsBaseAction = false;
    unit_->faction = mapped_const_string_ref::Intern("raiders");
    bar_->UpdateDescription(true, 0.1f);
    EXPECT_TRUE(bar_->descPanel->hidden);
    EXPECT_TRUE(bar_->descHeader->hidden);
}

TEST_F(ActionsUIDescriptionTest, AChosenActionHidesTheObjectivesOnlyUnderTheSwitch)
{
    Give("shot", 0);
    Build();
    bar_->selectedIndex = 0;
    bar_->UpdateDescription(true, 0.1f);
    EXPECT_TRUE(bar_->objectivesHidden);
    // The selected index is still 0 here; passing false is enough to bring the objectives back.
    bar_->UpdateDescription(false, 0.1f);
    EXPECT_FALSE(bar_->objectivesHidden);

    auto& menu = Define<MenuDefinition>("default");
    // With the switch off the objectives stay, yet the description itself is still shown, so the
    // switch governs the objectives alone.
    menu.SelectActionHidesObjectives = false;
    bar_->UpdateDescription(true, 0.1f);
    EXPECT_FALSE(bar_->objectivesHidden);
    EXPECT_FALSE(bar_->descPanel->hidden);
}

TEST_F(ActionsUIDescriptionTest, DamageSourcesShowTheirShareOfTheRangeAndFoldTheRestIntoTheBase)
{
    struct Case
    {
        const char* name;
        std::vector<DamageInfo> bonuses;
        const char* names;
        const char* values;
        const char* total;
    };
    // Zero amounts with a multiplier of 2 show that the bonus line is worked out from the base:
    // doubling 5-7 adds another 5-7, which makes the total 10-14.
    DamageInfo doubled = ActionsUIDescDamage(0, 0);
    doubled.DamageMultiplier = 2.0f;
    // All cases start from a base of 5 with 2 extra. Low and high ends add up separately: +1 with
    // 2 extra gives 5 + 1 = 6 and 7 + 3 = 10. The folded source of 3 with 1 extra gives 5 + 3 = 8
    // and 7 + 4 = 11 on the base line itself, so base and total read the same.
    const Case cases[] = {
        {"no sources", {}, "Damage\n", "  5-7\n", "  5-7\n"},
        {"+2 alone", {ActionsUIDescDamage(2, 0)}, "Damage\nScope\n", "  5-7\n+2\n", "  7-9\n"},
        {"+1 with 2 extra", {ActionsUIDescDamage(1, 2)}, "Damage\nScope\n", "  5-7\n+1-3\n", "  6-10\n"},
        {"a multiplier takes its share of the base", {doubled}, "Damage\nScope\n", "  5-7\n+5-7\n", "  10-14\n"},
        {"not shown separately raises the base",
         {ActionsUIDescDamage(3, 1, false)},
         "Damage\n",
         "  8-11\n",
         "  8-11\n"},
        {"a source that changes nothing has no line", {ActionsUIDescDamage(0, 0)}, "Damage\n", "  5-7\n", "  5-7\n"},
        {"sources keep their order",
         {ActionsUIDescDamage(2, 0), ActionsUIDescDamage(0, 1)},
         "Damage\nScope\nGrip\n",
         "  5-7\n+2\n+0-1\n",
         "  7-10\n"},
    };
    SetDamage("Default", ActionsUIDescDamage(5, 2));
    ChooseAttack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // There are two source names, so a case may hold at most two bonuses; a third would read
        // past the end of this array.
        const char* keys[] = {"src_scope", "src_grip"};
        std::vector<std::pair<DamageInfo, const char*>> bonuses;
        for (size_t i = 0; i < c.bonuses.size(); ++i)
            bonuses.emplace_back(c.bonuses[i], keys[i]);
        SetBonuses(bonuses);
        Step();
        EXPECT_EQ(Text(bar_->damageNames), c.names);
        EXPECT_EQ(Text(bar_->damageValues), c.values);
        EXPECT_EQ(Text(bar_->totalName), "Total");
        EXPECT_EQ(Text(bar_->totalValue), c.total);
        EXPECT_FALSE(bar_->damagePanel->hidden);
        EXPECT_FALSE(bar_->totalPanel->hidden);
        EXPECT_TRUE(bar_->damageDivider->hidden);
    }
}

TEST_F(ActionsUIDescriptionTest, ANameThatWrapsOntoThreeLinesPutsTwoBlankLinesBeforeItsValue)
{
    SetDamage("Default", ActionsUIDescDamage(5, 0));
    SetBonuses({{ActionsUIDescDamage(2, 0), "src_long"}});
    ChooseAttack();
    // 29 glyphs of 8 units against a column 100 wide: three lines.
    EXPECT_EQ(Text(bar_->damageValues), "  5\n\n\n+2\n");

    // A column without width wraps nothing: no filler at all.
    fpRect rect = bar_->damageNames->screenRect;
    // Only the width changes, as the rest of the rectangle is a copy of the current one. The same
    // long name then counts as a single line, and its value follows the base directly.
    rect.width = 0.0f;
    bar_->damageNames->SetRect(rect);
    Step();
    EXPECT_EQ(Text(bar_->damageValues), "  5\n+2\n");
}

TEST_F(ActionsUIDescriptionTest, TheCriticalLineShowsItsChanceWhileTheTotalAlwaysCountsTheAmount)
{
    struct Case
    {
        const char* name;
        float critFactor;
        bool canCrit;
        const char* names;
        const char* values;
        const char* total;
    };
    // The chance shown is one minus CritFactor, so 0.75 reads as 25% and 1.0 leaves no chance and
    // no line. The amount of 4 raises the high end of the total in all three cases, 5 + 2 + 4 =
    // 11, even where the line is missing; the low end stays at 5.
    const Case cases[] = {
        {"a quarter crits", 0.75f, true, "Damage\nCritical (25%)\n", "  5-7\n+4\n", "  5-11\n"},
        {"never crits", 1.0f, true, "Damage\n", "  5-7\n", "  5-11\n"},
        {"cannot crit", 0.5f, false, "Damage\n", "  5-7\n", "  5-11\n"},
    };
    ChooseAttack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageInfo base = ActionsUIDescDamage(5, 2);
        base.CritFactor = c.critFactor;
        base.CritAmount = 4;
        base.CanCrit = c.canCrit;
        // The attack was chosen before the loop, so every case replaces the damage entry and
        // relies on the Step after it to rebuild the lines.
        SetDamage("Default", base);
        Step();
        EXPECT_EQ(Text(bar_->damageNames), c.names);
        EXPECT_EQ(Text(bar_->damageValues), c.values);
        EXPECT_EQ(Text(bar_->totalValue), c.total);
    }
}

TEST_F(ActionsUIDescriptionTest, LinesFollowInOrderBaseCriticalActionModifiersPerksAndAmmunition)
{
    // A campaign crew member with a manual perk that changes the shot, on a three-shot attack.
    auto& actor = const_cast<ActorDefinition&>(unit_->GetActorDefinition());
    actor.Name = mapped_const_string_ref::Intern("ana");
    ClearTable<QuestDefinition>();
    LoadElements<QuestDefinition>(Element<QuestDefinition>("any", ""));
    session_.persistent = std::make_shared<Persistent>();
    // Indexing creates the crew entry with default values. Its key is the same name the actor was
    // given above, which ties the unit to the crew member.
    session_.persistent->Crew["ana"];
    ClearTable<PerkDefinition>();
    PerkDefinition& perk = Define<PerkDefinition>("steady");
    perk.Manual = true;
    perk.LocalizedNameId = mapped_const_string_ref::Intern("perk_steady");
    perk.ActionChanges.Damage[DefaultDamageKey()] = ActionsUIDescDamage(1, 0);
    unit_->perks.push_back(std::make_shared<PerkData>(mapped_const_string_ref::Intern("steady")));
    DamageInfo base = ActionsUIDescDamage(5, 2);
    base.CritFactor = 0.5f;
    base.CritAmount = 3;
    SetDamage("Default", base);
    SetBonuses({{ActionsUIDescDamage(2, 0), "src_scope"}});

    ActionPtr action = ChooseAttack();
    // This is the action's own damage, listed under the action's name as +0-1. It is set after the
    // choice, so it shows up only with the Step below.
    DefinitionOf(action).Damage = ActionsUIDescDamage(0, 1);
    unit_->ammo = 3;
    unit_->shotCount = 0;
    Step();
    EXPECT_EQ(Text(bar_->damageNames), "Damage\nCritical (50%)\nAim shot\nScope\nSteady\nShot");
    EXPECT_EQ(Text(bar_->damageValues), "  5-7\n+3\n+0-1\n+2\n+1\n1/3");
    // The low ends give 5 + 0 + 2 + 1 = 8. The high ends give 7 + 3 + 1 + 2 + 1 = 14, where the 3
    // is the critical amount, which counts for the high end only. The ammunition line adds
    // nothing.
    EXPECT_EQ(Text(bar_->totalValue), "  8-14\n");

    // While performing the line counts the shots fired so far.
    unit_->shotCount = 2;
    // Before performing, shotCount 0 was shown as 1/3, the shot about to come. In this phase the
    // count is shown as it is, so 2 reads as 2/3 and not 3/3.
    unit_->actionPhase = 2;
    Step();
    EXPECT_EQ(Text(bar_->damageValues), "  5-7\n+3\n+0-1\n+2\n+1\n2/3");

    // A unit with an override weapon and nothing that lets bonuses through keeps its modifiers and
    // perks out.
    unit_->actionPhase = 1;
    unit_->weaponOverride = mapped_const_string_ref::Intern("pistol");
    Step();
    EXPECT_EQ(Text(bar_->damageNames), "Damage\nCritical (50%)\nAim shot\nShot");
    ClearTable<PerkDefinition>();
    ClearTable<QuestDefinition>();
}

TEST_F(ActionsUIDescriptionTest, ChargeCountersListTheLevelsAndMarkTheOneReached)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> beam;
        std::vector<int32_t> heal;
        int32_t charges;
        bool showHeal;
        const char* values;
    };
    // The charge count picks the level to mark, counted from one and capped at the last: 2 charges
    // mark the 4 in 2|4|6, and 5 charges mark the 6. With 0 charges nothing is marked. The heal
    // list is cut to the beam's length, so 1, 3, 5 beside two beam levels shows only 1 and 3.
    const Case cases[] = {
        {"no charges", {2, 4, 6}, {}, 0, false, "0\n2|4|6"},
        {"two charges", {2, 4, 6}, {}, 2, false, "2\n2|[4]|6"},
        {"charges past the last level", {2, 4, 6}, {}, 5, false, "5\n2|4|[6]"},
        {"heal levels, as many as the beam's", {2, 4}, {1, 3, 5}, 1, true, "1\n[1]|3"},
        // An empty list has no level to read: nothing is marked and nothing is read out of range.
        {"an empty heal list", {2, 4}, {}, 2, true, "2\n"},
    };
    ClearTable<PerkDefinition>();
    Define<PerkDefinition>("beam").Class = mapped_const_string_ref::Intern("chargebeam");
    Define<PerkDefinition>("mend").Class = mapped_const_string_ref::Intern("chargeheal");
    auto beam = std::make_shared<PerkDataChargebeam>();
    // The name links the perk data on the unit to the definition made above, whose Class tells
    // which kind of charge perk it is. The heal perk gets its name the same way.
    beam->name = mapped_const_string_ref::Intern("beam");
    auto heal = std::make_shared<PerkDataChargeheal>();
    heal->name = mapped_const_string_ref::Intern("mend");
    unit_->perks = {beam, heal};

    ActionPtr action = Give("charge", 0);
    Build();
    GiveFonts();
    bar_->selectedIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beam->stepDamage = c.beam;
        beam->charges = c.charges;
        heal->stepHeal = c.heal;
        // Exactly one of the two counters is on in each case. The charge count comes from the beam
        // perk in both, since the heal perk's own charges are never set here.
        bar_->showChargeDamage = !c.showHeal;
        bar_->showChargeHeal = c.showHeal;
        bar_->UpdateDescription(true, 0.1f);
        EXPECT_EQ(Text(bar_->damageNames),
                  std::string("Charges\n") + (c.showHeal ? "Heal per charge" : "Damage per charge"));
        EXPECT_EQ(Text(bar_->damageValues), c.values);
        EXPECT_EQ(Text(bar_->totalName), "");
        EXPECT_EQ(Text(bar_->totalValue), "");
        EXPECT_FALSE(bar_->damagePanel->hidden);
        // The cap applies to the display alone: 5 charges over three levels must still be 5 after
        // the update.
        EXPECT_EQ(beam->charges, c.charges);
    }
    ClearTable<PerkDefinition>();
}

TEST_F(ActionsUIDescriptionTest, AnActionWithoutDetailsHidesTheDamageAreaAndTheColumnsFollowTheText)
{
    ActionPtr action = Give("shot", 0);
    Build();
    GiveFonts();
    bar_->selectedIndex = 0;
    DefinitionOf(action).LocalizedDescId = mapped_const_string_ref::Intern("desc_shot");
    bar_->UpdateDescription(true, 0.1f);
    EXPECT_TRUE(bar_->damagePanel->hidden);
    EXPECT_TRUE(bar_->totalPanel->hidden);

    // Read while both panels are hidden and not yet moved, these are the places the later checks
    // start from. With details shown, each panel sits at its own start plus the height of the
    // text.
    const float damageY = bar_->damagePanel->screenRect.y;
    const float totalY = bar_->totalPanel->screenRect.y;
    DefinitionOf(action).DisplayDamageDetails = mapped_const_string_ref::Intern("Default");
    bar_->UpdateDescription(true, 0.1f);
    const float textHeight = bar_->descText->GetTextBounds().height;
    ASSERT_GT(textHeight, 0.0f);
    EXPECT_FLOAT_EQ(bar_->damagePanel->screenRect.y, damageY + textHeight);
    EXPECT_FLOAT_EQ(bar_->totalPanel->screenRect.y, totalY + textHeight);
    // A longer text moves them by the difference only.
    DefinitionOf(action).Free = true;
    bar_->UpdateDescription(true, 0.1f);
    const float longer = bar_->descText->GetTextBounds().height;
    ASSERT_GT(longer, textHeight);
    // The check again starts from the first position, not from the last one. An update that added
    // the full height to an already moved panel would end up too low and fail here.
    EXPECT_FLOAT_EQ(bar_->damagePanel->screenRect.y, damageY + longer);
    EXPECT_FLOAT_EQ(bar_->descTextHeight, longer);
}

class ActionsUIDescriptionDynamicTest : public ActionsUIDescriptionTest
{
protected:
    void SetUp() override
    {
        // The flag comes before the base SetUp because the layout override reads it to choose the
        // panel's name.
        dynamic_ = true;
        ActionsUIDescriptionTest::SetUp();
        // The frame's 8 x 8 pieces, read from the strings' folder once the layout is loaded.
        const std::string dir = texts_.env.ContentDir();
        // Four bytes per pixel, all 255, make every piece plain opaque white.
        const std::vector<uint8_t> samples(8 * 8 * 4, 255);
        const std::vector<uint8_t> png = EncodePngImage(samples.data(), 8, 8, {});
        for (int piece = 1; piece <= 9; ++piece)
            WriteContentFile(dir, "Frames/TacticStats/tacticstats" + std::to_string(piece) + ".png",
                             std::string(png.begin(), png.end()));
        WriteTextureContent(dir);
        FileHandler::Initialize(dir);
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        components_.assets = assets_.get();
    }
    void TearDown() override
    {
        // The base is torn down while the asset handler still exists. Then the borrowed pointer is
        // cleared, and the handler itself goes last, so nothing is left pointing at a destroyed
        // object.
        ActionsUIDescriptionTest::TearDown();
        components_.assets = nullptr;
        assets_.reset();
    }

    std::unique_ptr<AssetHandler> assets_;
};

TEST_F(ActionsUIDescriptionDynamicTest, TheFramedPanelFitsItsContentAndFadesOutWithItsLastText)
{
    ActionPtr action = Give("shot", 0);
    DefinitionOf(action).LocalizedDescId = mapped_const_string_ref::Intern("desc_shot");
    Build();
    ASSERT_NE(bar_->descFrame, nullptr);
    GiveFonts();
    Sprite& panelSprite = *bar_->descPanel->sprite.sprite;
    ASSERT_TRUE(bar_->SelectAction("shot"));

    bar_->UpdateDescription(true, 0.05f);
    // The fade is kept in seconds and runs up to 0.2; the alpha is its share of that, so 0.05 /
    // 0.2 = 0.25.
    EXPECT_FLOAT_EQ(bar_->descFade, 0.05f);
    EXPECT_FLOAT_EQ(panelSprite.color.a, 0.25f);
    // Header (top aligned: its whole height), the 10 between header and text, one line of text.
    const float textHeight = bar_->descText->GetTextBounds().height;
    ASSERT_GT(textHeight, 0.0f);
    EXPECT_FLOAT_EQ(bar_->contentHeight, 30.0f + 10.0f + textHeight);
    EXPECT_FLOAT_EQ(bar_->descShift, 0.0f);
    // The content ends where the text area ends (120 below the panel's top): the panel moves down.
    EXPECT_FLOAT_EQ(bar_->descPanel->layoutRect.y, 600.0f + 120.0f - bar_->contentHeight + bar_->scaleSlack);

    // Together with the first update this adds up to 0.3 s, which shows that the fade stops at 0.2
    // and the alpha at 1.
    for (int i = 0; i < 5; ++i)
        bar_->UpdateDescription(true, 0.05f);
    EXPECT_FLOAT_EQ(bar_->descFade, 0.2f);
    EXPECT_FLOAT_EQ(panelSprite.color.a, 1.0f);

    // Deselected: the old text stays up while the panel fades out over 0.2 s.
    bar_->selectedIndex = -1;
    bar_->UpdateDescription(true, 0.1f);
    EXPECT_FALSE(bar_->descPanel->hidden);
    EXPECT_EQ(Text(bar_->descText), "Shoots once\n");
    EXPECT_NEAR(panelSprite.color.a, 0.5f, 1e-5f);
    // This second 0.1 s uses up the rest of the fade. Only at zero is the panel hidden and its
    // content height dropped.
    bar_->UpdateDescription(true, 0.1f);
    EXPECT_FLOAT_EQ(bar_->descFade, 0.0f);
    EXPECT_TRUE(bar_->descPanel->hidden);
    EXPECT_FLOAT_EQ(bar_->contentHeight, 0.0f);
}

TEST_F(ActionsUIDescriptionDynamicTest, ABottomAlignedHeaderCountsOnlyItsTextAndTheFrameCoversTheContent)
{
    ActionPtr action = Give("shot", 0);
    Build();
    GiveFonts();
    bar_->descHeader->alignment = static_cast<int32_t>(Alignment::SW);
    bar_->selectedIndex = 0;
    // Four updates of 0.05 s fill the 0.2 s fade, so the frame is drawn at full alpha in the first
    // check.
    for (int i = 0; i < 4; ++i)
        bar_->UpdateDescription(true, 0.05f);
    const float t = bar_->descHeader->GetTextBounds().height;
    ASSERT_GT(t, 0.0f);
    // The header box is 30 high and its text t, so 30 - t is empty space above the text. The
    // content starts below that space. The action has no description here, which leaves t plus the
    // gap of 10.
    EXPECT_FLOAT_EQ(bar_->descShift, 30.0f - t);
    EXPECT_FLOAT_EQ(bar_->contentHeight, t + 10.0f);

    QuadBatch batch(64);
    RenderContext context;
    context.quadBatch = &batch;
    bar_->DrawDescriptionFrame(context);
    const fpRect& frame = bar_->descFrame->rect;
    EXPECT_FLOAT_EQ(frame.x, bar_->descHeader->screenRect.x);
    EXPECT_FLOAT_EQ(frame.y, bar_->descHeader->screenRect.y + bar_->descShift);
    EXPECT_FLOAT_EQ(frame.width, bar_->descText->screenRect.width);
    EXPECT_FLOAT_EQ(frame.height, bar_->contentHeight);
    EXPECT_EQ(bar_->descFrame->color, Color4(1.0f, 1.0f, 1.0f, 1.0f).ToPremultipliedRGBA8());
    // One quad for each of the nine frame pieces. Each draw below gets a batch of its own, so its
    // count starts from zero.
    EXPECT_EQ(batch.count, 9u);

    // Half faded out, the frame takes the panel's alpha; a hidden panel draws no frame.
    bar_->selectedIndex = -1;
    bar_->UpdateDescription(true, 0.1f);
    QuadBatch faded(64);
    context.quadBatch = &faded;
    bar_->DrawDescriptionFrame(context);
    EXPECT_EQ(bar_->descFrame->color, Color4(1.0f, 1.0f, 1.0f, 0.5f).ToPremultipliedRGBA8());
    EXPECT_EQ(faded.count, 9u);
    bar_->UpdateDescription(true, 0.1f);
    QuadBatch gone(64);
    context.quadBatch = &gone;
    bar_->DrawDescriptionFrame(context);
    EXPECT_EQ(gone.count, 0u);
}

TEST_F(ActionsUIDescriptionTest, OnlyABottomAnchoredPanelUnderTheDynamicSwitchGetsAFrame)
{
    // The asset handler is supplied so that its absence can't be the reason for the missing frame.
    // This fixture leaves dynamic_ false, which gives the panel name without the bottom anchor.
    AssetHandler assets{std::make_unique<TextureHandler>()};
    components_.assets = &assets;
    Give("shot", 0);
    Build();
    // Anchored at the top left: the panel keeps its authored place and has no frame.
    EXPECT_EQ(bar_->descFrame, nullptr);
    // The handler is a local of this test, so the interface built with it must go first, and the
    // fixture must not keep a pointer to it once the test returns.
    root_.reset();
    components_.assets = nullptr;
}

} // namespace
} // namespace qrn::test
