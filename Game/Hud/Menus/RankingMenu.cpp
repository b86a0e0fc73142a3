/*
 * Turns a campaign's summary into a score screen with texts, medals and a delayed way out. The
 * constructor copies the figures, sums the reputation on offer over the territories, then fills
 * the labels and picks the medals once. Update runs the delay down, reveals the "done" prompt when
 * it ends and keeps the medal sprites on their panels, and Draw paints them over the menu.
 * HandleInput closes the menu on accept after that same delay, or on a tap at once where the
 * definition allows it.
 */
#include "Game/Hud/Menus/RankingMenu.h"

#include <algorithm>
#include <cstdio>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/SpriteRef.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/RankingDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/ContinuePrompt.h"
#include "Game/Persistence/CampaignReputation.h"
#include "Game/Persistence/SaveSummary.h"
#include "Game/Persistence/SpaceMapState.h"

namespace qrn {

namespace {

constexpr const char* kAcceptAction = "menu_accept";
constexpr const char* kRoundsValue = "label_rounds_value";
constexpr const char* kReputationValue = "label_reputation_value";
constexpr const char* kFailsValue = "label_fails_value";
constexpr const char* kTimeValue = "label_time_value";
constexpr const char* kDifficultyValue = "label_difficulty_value";
constexpr const char* kMedalPanels[RankingMenu::MedalRowCount] = {"panel_reputation_icon", "panel_rounds_icon",
                                                                  "panel_fails_icon"};
constexpr const char* kMedalRowNames[RankingMenu::MedalRowCount] = {"reputation", "rounds", "fails"};

// Null when the layout has no such item or it is not a label; RankingSetText then skips that text.
Label* RankingLabel(const Menu& menu, const char* name)
{
    return dynamic_cast<Label*>(menu.FindChild(name));
}

void RankingSetText(const Menu& menu, const char* name, const std::string& text)
{
    if (Label* label = RankingLabel(menu, name))
        label->SetText(text);
}

} // namespace

RankingMenu::RankingMenu(MenuComponents* components_, bool* logoHidden_, const SaveSummary& summary,
                         const TerritoryGraphLoader& loadTerritory)
    : Menu(components_, kLayoutSet, kLayout), logoHidden(logoHidden_), rounds(summary.RoundsPlayed),
      reputation(summary.ReputationEarned), fails(summary.Defeats), playTime(summary.SaveClock),
      difficultyIndex(summary.DifficultyIndex), obtainableReputation(ObtainableReputation(loadTerritory))
{
    // SetTexts and MakeMedals both read obtainableReputation, which the initialiser list has
    // summed by now.
    SetTexts();
    MakeMedals();
    bar = dynamic_cast<IndicatorBar*>(FindChild("indicatorbar_bot"));
    // Both prompts start hidden: the back prompt stays so, "done" waits for the delay.
    SetHiddenContinuePrompts(
        bar, [this] { RequestClose(); }, kDoneTextKey);
}

RankingMenu::~RankingMenu() = default;

int64_t RankingMenu::ObtainableReputation(const TerritoryGraphLoader& loadTerritory)
{
    int64_t total = 0;
    if (!loadTerritory)
        return total;
    const DefinitionTable<TerritoryDefinition>& territories = TableOf<TerritoryDefinition>();
    for (size_t i = 0; i < territories.size(); ++i) {
        // A new map for each territory, so nothing loaded for one is counted again for the next.
        SpaceMapState map;
        loadTerritory(territories.At(i), map);
        total += qrn::ObtainableReputation(map);
    }
    return total;
}

RankingMedal RankingMenu::ReputationMedal(int64_t earned, int64_t obtainable, const RankingDefinition& totals)
{
    // The thresholds are how much may be missing, not how much must be earned: with 1000
    // obtainable and a gold value of 100, 900 earned is gold and 899 goes on to the silver test.
    if (earned >= obtainable - totals.ReputationGold)
        return RankingMedal::Gold;
    if (earned >= obtainable - totals.ReputationSilver)
        return RankingMedal::Silver;
    return RankingMedal::Bronze;
}

RankingMedal RankingMenu::RoundsMedal(int64_t roundsPlayed, const RankingDefinition& totals)
{
    // Strictly below: with a gold value of 60, 59 rounds earn gold and 60 go on to the silver
    // test.
    if (roundsPlayed < totals.RoundsGold)
        return RankingMedal::Gold;
    if (roundsPlayed < totals.RoundsSilver)
        return RankingMedal::Silver;
    return RankingMedal::Bronze;
}

RankingMedal RankingMenu::FailsMedal(int64_t failCount, const RankingDefinition& totals)
{
    // Equality still counts: with a gold value of 3, 3 fails earn gold and 4 go on to the silver
    // test.
    if (failCount <= totals.DeathsGold)
        return RankingMedal::Gold;
    if (failCount <= totals.DeathsSilver)
        return RankingMedal::Silver;
    return RankingMedal::Bronze;
}

const char* RankingMenu::MedalSprite(RankingMedal medal)
{
    switch (medal) {
    case RankingMedal::Gold:
        return "ranking_gold";
    case RankingMedal::Silver:
        return "ranking_silver";
    case RankingMedal::Bronze:
        break;
    }
    // Bronze leaves the switch to end here, so a value outside the enum gets a sprite name too.
    return "ranking_bronze";
}

std::string RankingMenu::ReputationText(int64_t earned, int64_t obtainable)
{
    return std::to_string(earned) + " / " + std::to_string(obtainable);
}

std::string RankingMenu::DifficultyNameKey(int32_t index)
{
    const DefinitionTable<DifficultyDefinition>& difficulties = TableOf<DifficultyDefinition>();
    if (index < 0 || static_cast<size_t>(index) >= difficulties.size())
        return std::string();
    return difficulties.At(static_cast<size_t>(index)).LocalizedNameId;
}

void RankingMenu::SetTexts()
{
    RankingSetText(*this, kRoundsValue, std::to_string(rounds));
    RankingSetText(*this, kReputationValue, ReputationText(reputation, obtainableReputation));
    RankingSetText(*this, kFailsValue, std::to_string(fails));
    RankingSetText(*this, kTimeValue, FormatPlayTime(playTime));
    if (Label* label = RankingLabel(*this, kDifficultyValue)) {
        const std::string key = DifficultyNameKey(difficultyIndex);
        // A position outside the table names no difficulty: the label stays empty.
        if (key.empty())
            label->SetText(std::string());
        else
            label->SetTextKey(key);
    }
}

void RankingMenu::MakeMedals()
{
    const RankingDefinition totals = RankingDefinition::GetTotals();
    medals[static_cast<size_t>(MedalRow::Reputation)].medal = ReputationMedal(reputation, obtainableReputation, totals);
    medals[static_cast<size_t>(MedalRow::Rounds)].medal = RoundsMedal(rounds, totals);
    medals[static_cast<size_t>(MedalRow::Fails)].medal = FailsMedal(fails, totals);
    bool missingLogged = false;
    for (size_t row = 0; row < MedalRowCount; ++row) {
        MedalSlot& slot = medals[row];
        slot.panel = FindChild(kMedalPanels[row]);
        // Only a row with a panel gets an icon. Update relies on this when it reads the panel of
        // each slot that has one.
        if (slot.panel != nullptr)
            slot.icon = CreateFromOwnSet(sprite, MedalSprite(slot.medal), "ranking", "its medals", missingLogged);
    }
}

void RankingMenu::ShowDonePrompt()
{
    // The prompt is the second entry, so a missing bar or one with fewer than two entries is left
    // alone.
    if (bar == nullptr || bar->entries.size() <= kDonePromptEntry)
        return;
    IndicatorBarEntry& entry = bar->entries[kDonePromptEntry];
    if (!entry.hidden)
        return;
    // The entry is changed directly, so the bar is marked dirty along with it; an entry already
    // showing returned above.
    entry.hidden = false;
    bar->dirty = true;
}

bool RankingMenu::HandleInput(UserInput& input)
{
    // Once closing, the menu swallows input, so a second press cannot request the close again.
    if (IsClosing())
        return true;
    // Accept waits for the countdown that also reveals the prompt; the tap below does not look at
    // it.
    const bool accepted = doneDelay <= 0.0f && input.IsPressed(kAcceptAction);
    const bool tapped = input.tapped && MenuDefinition::FindDefault().TapOnMissionCompleteToContinue;
    if (accepted || tapped)
        RequestClose();
    // The base menu gets the input even when a close was just requested, and its answer is the one
    // returned.
    return Menu::HandleInput(input);
}

void RankingMenu::Update(const FrameParams& params)
{
    // The definition says when the logo shows and the flag says when it is hidden, hence the
    // negation.
    if (logoHidden != nullptr)
        *logoHidden = !MenuDefinition::FindDefault().LogoDuringRankingMenu;
    Menu::Update(params);
    // The outer test makes the reveal happen once: 0.01 left and a step of 0.02 give -0.01, the
    // prompt shows, and later updates skip this block.
    if (doneDelay > 0.0f) {
        doneDelay -= params.step;
        if (doneDelay <= 0.0f)
            ShowDonePrompt();
    }
    for (MedalSlot& slot : medals) {
        if (!slot.icon)
            continue;
        // The rectangles are read after Menu::Update, so a panel moved there takes its medal along
        // in the same frame.
        const fpRect& r = slot.panel->screenRect;
        slot.icon->SetPosition(r.x + r.width / 2.0f, r.y + r.height / 2.0f);
        slot.icon->Update(params.step, false, true);
    }
}

void RankingMenu::Draw(RenderContext& context)
{
    // The menu belongs to one view; passes for other views draw nothing.
    if (context.viewIndex != viewIndex)
        return;
    Menu::Draw(context);
    // The medals go straight into the quad batch, so without one only the base menu's drawing is
    // done.
    if (context.quadBatch == nullptr)
        return;
    for (const MedalSlot& slot : medals)
        if (slot.icon)
            slot.icon->Draw(*context.quadBatch);
}

std::vector<std::string> RankingMenu::Dump() const
{
    std::vector<std::string> lines;
    for (size_t row = 0; row < MedalRowCount; ++row) {
        const MedalSlot& slot = medals[row];
        if (!slot.icon)
            continue;
        // The casts drop the fraction: a medal at x 12.9 is listed as 12.
        lines.push_back("rankingmedal " + std::string(kMedalRowNames[row]) + " " + MedalSprite(slot.medal) + " " +
                        std::to_string(static_cast<int>(slot.icon->position.x)) + " " +
                        std::to_string(static_cast<int>(slot.icon->position.y)));
    }
    char left[32];
    // The countdown can end a little below zero, so it is clamped to print 0.00. The longest line
    // from the starting delay, "rankingdone 3.00", fills 16 of the 32 characters.
    std::snprintf(left, sizeof left, "rankingdone %.2f", std::max(doneDelay, 0.0f));
    lines.emplace_back(left);
    return lines;
}

} // namespace qrn
