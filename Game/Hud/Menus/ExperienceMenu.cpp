/*
 * Runs the after-mission experience screen as a small state machine. The constructor fills the
 * summary lines and hands the per-member share to the crew list in sub. Update holds the phases
 * back behind the ability menu, the intro animation and a timer before it calls RunPhase. Reveal
 * shows one line per call, Count alternates with LevelUp and AbilityOpen while rows reach
 * thresholds, and Prompts leads to Waiting, which ends through input or the prompt. levellingRow
 * ties the level-up together: FindLevelUp sets it, RunPhase raises that row's level, and Update
 * refreshes the row once the ability menu has closed.
 */
#include "Game/Hud/Menus/ExperienceMenu.h"

#include <string>

#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/Menus/ContinuePrompt.h"
#include "Game/Hud/Menus/ExperienceMenuSub.h"
#include "Game/Hud/Menus/MenuLooks.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kIdle = "idle";
constexpr const char* kIntro = "intro";

size_t PartySize(const World* world)
{
    const Persistent* campaign =
        world != nullptr && world->gameSession != nullptr ? world->gameSession->persistent.get() : nullptr;
    return campaign != nullptr ? campaign->Inventory.Party.size() : 0;
}

} // namespace

int32_t ExperienceMenu::ShareOf(int32_t total, size_t partySize)
{
    // Nobody to share with gets nothing, rather than a division by zero.
    if (partySize == 0)
        return 0;
    // Adding a half before the cast rounds to the nearest point: 200 among 3 is 66.67, plus 0.5 is
    // 67.17, so 67. The shares need not add up to the total again (3 x 67 = 201).
    return static_cast<int32_t>(static_cast<float>(total) / static_cast<float>(partySize) + 0.5f);
}

ExperienceMenu::ExperienceMenu(MenuComponents* components_, World* world_, int32_t objective, int32_t loot,
                               int32_t bonus)
    : Menu(components_, kLayout, kRoot), world(world_)
{
    const int32_t total = objective + loot + bonus;
    const int32_t share = ShareOf(total, PartySize(world));
    static constexpr const char* kNames[LineCount][3] = {
        {"label_objective", "label_objective_value", "panel_objective_icon"},
        {"label_loot", "label_loot_value", "panel_loot_icon"},
        {"label_difficulty_bonus", "label_difficulty_bonus_value", "panel_difficulty_bonus_icon"},
        {"label_total", "label_total_value", "panel_total_icon"},
        {"label_total_split", "label_total_split_value", "panel_total_split_icon"}};
    const int32_t numbers[LineCount] = {objective, loot, bonus, total, share};
    for (size_t i = 0; i < LineCount; ++i) {
        SummaryLine& line = lines[i];
        line.label = FindChild(kNames[i][0]);
        line.value = dynamic_cast<Label*>(FindChild(kNames[i][1]));
        line.icon = FindChild(kNames[i][2]);
        // A hidden label is also how the Reveal phase knows that a line is still to come, so the
        // labels have to start hidden.
        for (MenuItem* item : {line.label, static_cast<MenuItem*>(line.value), line.icon})
            if (item != nullptr)
                item->hidden = true;
        if (line.value != nullptr)
            line.value->SetText(std::to_string(numbers[i]));
    }
    totalLinePanel = FindChild("panel_total_line");
    if (totalLinePanel != nullptr)
        totalLinePanel->hidden = true;
    // A zero bonus still gets its line and its turn in the reveal; it is merely dimmed.
    if (bonus == 0) {
        const SummaryLine& dimmed = lines[DifficultyBonus];
        for (MenuItem* item : {dimmed.label, static_cast<MenuItem*>(dimmed.value), dimmed.icon})
            SetItemAlpha(item, kNoBonusAlpha);
    }
    sub = std::make_shared<ExperienceMenuSub>(kExperienceName, components_, world_, share);
    background = LoadTopBackground(components_);
}

ExperienceMenu::~ExperienceMenu() = default;

void ExperienceMenu::PlaySound(const char* cue)
{
    if (world != nullptr)
        world->PlaySound(mapped_const_string_ref::Intern(cue), 1.0f, 1.0f);
}

void ExperienceMenu::RevealLine(const SummaryLine& line)
{
    // A skip has already played this sound once in HandleInput, so the lines it rushes through
    // stay silent.
    if (!skipping)
        PlaySound(kShowSound);
    for (MenuItem* item : {line.label, static_cast<MenuItem*>(line.value), line.icon})
        if (item != nullptr)
            item->hidden = false;
}

bool ExperienceMenu::FindLevelUp()
{
    for (size_t i = 0; i < sub->rows.size(); ++i) {
        ExperienceRowState& state = sub->rows[i];
        const int32_t next = sub->Threshold(state.level + 1);
        // CanLevel has to be asked as well as the threshold: past the last one Threshold gives 0,
        // which any non-negative count would satisfy.
        if (!state.alive || !sub->CanLevel(state) || state.shown < static_cast<float>(next))
            continue;
        // The row is shown exactly at the threshold, with a full bar, while the level is still the
        // old one. RunPhase raises it after the animation.
        state.row->SetValues(static_cast<float>(next), sub->Threshold(state.level), next, state.level);
        if (state.row->HasAnimation(kLevelAnimation))
            state.row->PlaySegment(false, kLevelAnimation);
        sub->StartEffect(state, kLevelEffect);
        // PlaceEffect centres the effect on an exact match with the threshold, but shown may
        // already lie beyond it, so the starting position is set here.
        if (state.effect != nullptr && state.row->bar != nullptr) {
            const fpRect& bar = state.row->bar->screenRect;
            state.effect->SetPosition(fpVector2(bar.x + bar.width * 0.5f, bar.y + bar.height * 0.5f));
        }
        PlaySound(kLevelSound);
        levellingRow = static_cast<int32_t>(i);
        return true;
    }
    return false;
}

void ExperienceMenu::Update(const FrameParams& params)
{
    // Holds a reference until the function returns, so the menu survives a callback that drops its
    // last other owner. The menu must therefore be owned by a shared_ptr.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    Menu::Update(params);
    // While the ability menu is open it alone is updated, which freezes the list, the timer and
    // the phases. Its closing is noticed on the next call, and the row then re-reads the campaign
    // record in case the points or limits changed.
    if (abilityMenu != nullptr) {
        if (!abilityMenu->closed) {
            abilityMenu->Update(params);
            return;
        }
        abilityMenu.reset();
        if (levellingRow >= 0)
            sub->RefreshRowLevel(static_cast<size_t>(levellingRow));
    }
    sub->Update(params);
    if (sub->closed) {
        RequestClose();
        return;
    }
    if (GetAnimationName() == kIntro && segmentPlaying)
        return;
    // Zeroing the timer on each update makes a skip reveal one line per frame instead of one per
    // delay.
    if (skipping)
        timer = 0.0f;
    if (timer > 0.0f) {
        timer -= params.step;
        return;
    }
    // The timer is zero or slightly negative here. Passing on the overshoot keeps the rhythm even:
    // at -0.01 the next delay is 0.39 seconds rather than 0.4.
    RunPhase(params.step, timer + kLineSeconds);
}

void ExperienceMenu::RunPhase(float dt, float nextDelay)
{
    switch (phase) {
    case Phase::Reveal: {
        timer = nextDelay;
        for (size_t i = 0; i < LineCount; ++i) {
            const SummaryLine& line = lines[i];
            // Lines without a label are passed over, and so are those already shown; the first
            // hidden one is revealed and ends the call.
            if (line.label == nullptr || !line.label->hidden)
                continue;
            RevealLine(line);
            if (i == TotalLine && totalLinePanel != nullptr)
                totalLinePanel->hidden = false;
            return;
        }
        // No hidden line is left. Showing the area also starts the list's fade-in, whose clock
        // stands still while the area is hidden.
        phase = Phase::Count;
        if (sub->area != nullptr)
            sub->area->hidden = false;
        if (skipping) {
            sub->EndFadeIn();
            skipping = false;
        }
        return;
    }
    case Phase::Count:
        // Level-ups are looked for before counting on. A row that has landed on its threshold has
        // no room left, and the last row may reach one in its final step, which must be handled
        // before the prompts.
        if (FindLevelUp())
            phase = Phase::LevelUp;
        else if (!sub->CountUpStep(dt))
            phase = Phase::Prompts;
        return;
    case Phase::LevelUp: {
        if (levellingRow < 0 || static_cast<size_t>(levellingRow) >= sub->rows.size()) {
            phase = Phase::Count;
            return;
        }
        ExperienceRowState& state = sub->rows[static_cast<size_t>(levellingRow)];
        ExperienceRow& row = *state.row;
        if (row.segmentPlaying && row.GetAnimationName() != kIdle)
            return;
        if (row.HasAnimation(kIdle) && row.GetAnimationName() != kIdle)
            row.PlaySegment(true, kIdle);
        // The opener gets the old level with the threshold of the new one, so the level is raised
        // afterwards: a row at level 3 passes Threshold(4) and 3, then becomes 4.
        if (abilityMenuOpener)
            abilityMenu = abilityMenuOpener(state.name, sub->Threshold(state.level + 1), state.level);
        ++state.level;
        phase = Phase::AbilityOpen;
        return;
    }
    // Update does not get here while the ability menu is open. Afterwards one delay passes before
    // counting resumes, and the same row may level again if its points reach the next threshold
    // too.
    case Phase::AbilityOpen:
        // Reached only once the ability menu is gone.
        timer = nextDelay;
        phase = Phase::Count;
        return;
    case Phase::Prompts:
        sub->ShowPrompts();
        phase = Phase::Waiting;
        return;
    default:
        return;
    }
}

bool ExperienceMenu::HandleInput(UserInput& input)
{
    const std::shared_ptr<MenuItem> self = shared_from_this();
    if (!IsClosing()) {
        InputLayerGuard guard;
        guard.Begin(input, *this);
        if (abilityMenu != nullptr && !abilityMenu->closed) {
            abilityMenu->HandleInput(input);
        } else {
            sub->HandleInput(input);
            const AfterMissionRequest request = ReadAfterMissionRequest(input, phase == Phase::Waiting);
            if (request == AfterMissionRequest::Close) {
                sub->RequestClose();
                RequestClose();
            } else if (request == AfterMissionRequest::Skip && !skipping) {
                // A skip acts in Reveal and Count and is ignored in the other phases, so a
                // level-up in progress is not cut short.
                if (phase == Phase::Reveal) {
                    skipping = true;
                    PlaySound(kShowSound);
                } else if (phase == Phase::Count) {
                    sub->FinishCurrentRow();
                    sub->EndFadeIn();
                }
            }
            Menu::HandleInput(input);
        }
        guard.End();
    }
    // Input is consumed even while the menu is closing or the ability menu handled it, so nothing
    // is left over for a later reader.
    input.ConsumeAll();
    return true;
}

void ExperienceMenu::Draw(RenderContext& context)
{
    if (abilityMenu != nullptr) {
        abilityMenu->Draw(context);
        return;
    }
    LayoutToView();
    sub->Draw(context);
    if (context.viewIndex != viewIndex)
        return;
    DrawCentred(context, background, screenRect);
    MenuItem::Draw(context);
}

} // namespace qrn
