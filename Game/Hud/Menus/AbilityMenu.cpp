/*
 * Builds and runs the menu that lists a crew member's perks and can reveal one of them. The
 * constructor fills the list; PrepareUnlock may then put a placeholder on one button, Update walks
 * the focus to it and sets ready, and Unlock puts the real perk back. pendingIndex steers this:
 * while it is 0 or more, HandleInput serves only the reveal, and back at -1 with unlockMode set
 * the menu counts as revealed. The top panel has no parent, so its update, input, drawing and
 * outro are passed on by hand.
 */
#include "Game/Hud/Menus/AbilityMenu.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/AbilityButton.h"
#include "Game/Hud/Menus/AbilityMenuScrollArea.h"
#include "Game/Hud/Menus/AbilityMenuTop.h"
#include "Game/Hud/Menus/MenuColumn.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"

namespace qrn {

namespace {

// The share of the flash's time it stays fully white.
constexpr float kFlashFullShare = 0.2f;

void PlayCue(const MenuComponents* components, const std::string& cue)
{
    if (components != nullptr && components->sound != nullptr && !cue.empty())
        components->sound->Play(cue, 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
}

void PlayIntro(MenuItem& item)
{
    if (item.HasAnimation("intro"))
        item.PlaySegment(false, "intro");
}

} // namespace

float AbilityFlashAlpha(float timerLeft)
{
    // Written as a negated test so that a NaN timer also gives 0.
    if (!(timerLeft > 0.0f))
        return 0.0f;
    // With 0.15 s of 0.3 s left, done is 0.5, and the fade has run (0.5 - 0.2) / 0.8 = 0.375 of
    // its way.
    const float done = 1.0f - timerLeft / AbilityMenu::kFlashSeconds;
    const float k = done < kFlashFullShare ? EvaluateEasing(EasingType::One, done)
                                           : EvaluateEasing(EasingType::InvSmoothQuadratic,
                                                            (done - kFlashFullShare) / (1.0f - kFlashFullShare));
    return std::clamp(k, 0.0f, 1.0f);
}

AbilityMenu::AbilityMenu(GameSession* session_, MenuComponents* components_, const std::string& memberName_,
                         int32_t experience)
    : Menu(components_, kLayout, kRoot), session(session_), memberName(memberName_)
{
    top = std::make_shared<AbilityMenuTop>(components_);
    // The particles must exist before AddButtons, which hands each button a raw pointer to them.
    if (components_ != nullptr && components_->assets != nullptr)
        particles = std::make_shared<ParticleManager>(components_->assets, kParticleFile);
    const std::shared_ptr<MenuItem> area = FindChildShared(kList);
    // Null when the layout has no such item or it is of another class; every later use of the list
    // checks for that.
    list = dynamic_cast<AbilityMenuScrollArea*>(area.get());

    const ExperienceState* record = CrewRecord();
    // The persona in the crew record wins; the one found by the member's name serves when there is
    // no record or it has no persona.
    const PersonaDefinition* persona =
        record != nullptr && record->Persona != nullptr ? record->Persona : PersonaDefinition::Find(memberName);
    if (list != nullptr && persona != nullptr)
        AddButtons(*persona, record, experience);

    const mapped_const_string_ref& bottom = MenuDefinition::FindDefault().BackgroundBottom;
    if (!bottom.empty() && components_ != nullptr && components_->assets != nullptr)
        backgroundBottom = GetTextureHandler(*components_->assets).GetTexture(bottom.c_str());

    bar = dynamic_cast<IndicatorBar*>(FindChild(kBar));
    if (bar != nullptr) {
        // The order of the two entries must match kBackEntry and kUnlockEntry, by which they are
        // changed later.
        bar->entries.clear();
        bar->entries.push_back(IndicatorBarEntry::MakeCancel([this] { RequestClose(); }));
        bar->entries.emplace_back("menu_accept", "ability_unlock", [this] { Unlock(); });
        // Update shows this entry once PrepareUnlock has set a perk to unlock.
        bar->entries[kUnlockEntry].hidden = true;
        bar->dirty = true;
    }

    if (list != nullptr) {
        list->GetNavigator().FocusFirst();
        SetFocus(area);
    }
}

AbilityMenu::~AbilityMenu()
{
    // The buttons' effects came from the menu's particles: they go first.
    if (list != nullptr)
        list->RemoveAllChildren();
}

void AbilityMenu::AddButtons(const PersonaDefinition& persona, const ExperienceState* record, int32_t experience)
{
    // The buttons come from the same sprite set as the menu's own layout.
    SpriteManager* set = FindSpriteSet(sprite.sprite);
    const bool delayedPress = MenuDefinition::FindDefault().LateScrollButtonsActive;
    const float listWidth = list->layoutRect.width;
    float y = 0.0f;
    AbilityButton* last = nullptr;
    for (const PersonaLevelCategory& category : persona.LevelCategories) {
        const std::string type = category.Type.c_str();
        // A given experience value applies to every category alike; otherwise each category uses
        // its own stored points, or 0 without a record.
        const int32_t points = experience != kStoredPoints ? experience
                               : record != nullptr         ? ExperienceState::GetExperience(*record, type)
                                                           : 0;
        const ExperienceDefinition* thresholds = ExperienceDefinition::Find(type);
        // Only the category's own levels: a missing threshold counts as 0 and would list past them.
        for (size_t i = 1; i <= category.Levels.size(); ++i) {
            // Amounts is read at i but Levels at i - 1. With amounts 0, 100, 250 and 120 points,
            // the first level (100) is listed and the second (250) ends the category.
            const int32_t threshold =
                thresholds != nullptr && i < thresholds->Amounts.size() ? thresholds->Amounts[i] : 0;
            // Stopping at the first level out of reach relies on the thresholds rising.
            if (threshold > points)
                break;
            auto button = std::make_shared<AbilityButton>(components, list, set, particles.get());
            const fpRect own = button->layoutRect;
            // The assigned place spans the list's full width and is what scrolling uses; the
            // button itself is centred in it at its own size.
            button->assignedRect = fpRect(0.0f, y, listWidth, own.height);
            button->SetRectUnanchored(fpRect((listWidth - own.width) * 0.5f, y, own.width, own.height));
            // A level that costs nothing gets -1, which leaves the button's level label blank.
            button->SetPerk(category.Levels[i - 1].Perk.c_str(), type,
                            threshold < 1 ? -1 : static_cast<int32_t>(i) - 1);
            if (delayedPress)
                button->delayedPress = true;
            list->AddChild(button);
            last = button.get();
            y += own.height;
        }
    }
    // Half the spare height is added below the last button. In a list 500 high, a button of 100
    // gets 100 + 200 = 300, so at the end of the scroll range its visible part lies from 200 to
    // 300, in the middle.
    if (last != nullptr)
        last->assignedRect.height += 0.5f * (list->screenRect.height - last->assignedRect.height);
}

const ExperienceState* AbilityMenu::CrewRecord() const
{
    if (session == nullptr || session->persistent == nullptr)
        return nullptr;
    const Persistent::CrewRecords& crew = session->persistent->Crew;
    const auto found = crew.find(memberName);
    return found != crew.end() ? &found->second : nullptr;
}

AbilityButton* AbilityMenu::ButtonAt(int32_t index) const
{
    // Callers pass -1 for no focus or no pending perk, so the range is checked before the index is
    // cast to unsigned.
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->children.size())
        return nullptr;
    return dynamic_cast<AbilityButton*>(list->children[static_cast<size_t>(index)].get());
}

int32_t AbilityMenu::FocusedIndex() const
{
    return list != nullptr ? list->GetNavigator().GetFocusedIndex() : -1;
}

void AbilityMenu::PrepareUnlock(const std::string& category, int32_t n)
{
    if (list == nullptr)
        return;
    int32_t seen = 0;
    for (size_t p = 0; p < list->children.size(); ++p) {
        auto* button = dynamic_cast<AbilityButton*>(list->children[p].get());
        // Buttons that cannot take focus are not counted, so n refers to the focusable ones of
        // this category.
        if (button == nullptr || !button->CanFocus() || button->GetCategory() != category)
            continue;
        // The count goes up on every match: for n = 1 the first match compares 0 and is passed
        // over, the second compares 1 and is taken. Without an n-th match nothing changes and the
        // menu stays in browsing mode.
        if (seen++ != n)
            continue;
        unlockMode = true;
        pendingIndex = static_cast<int32_t>(p);
        stepTimer = kStepSeconds;
        // The real name must be saved before SetPerk overwrites it with the placeholder.
        perkToUnlock = button->GetPerkName();
        button->SetPerk(kPlaceholderPerk, button->category, button->level);
        button->onActivate = [this] { Unlock(); };
        return;
    }
}

void AbilityMenu::StepTowardsPending()
{
    // Called only while the focus is not on the pending button. With no focus, from is -1 and the
    // walk starts at position 0.
    const int32_t from = FocusedIndex();
    const int32_t direction = pendingIndex > from ? 1 : -1;
    // One focusable button further; none between means the pending one itself.
    for (int32_t i = from + direction; i != pendingIndex + direction; i += direction) {
        const std::shared_ptr<MenuItem>& child = list->children[static_cast<size_t>(i)];
        // The pending button is taken even if it cannot be focused, which also keeps the loop from
        // running past it.
        if (child->CanFocus() || i == pendingIndex) {
            list->GetNavigator().SetFocus(child);
            return;
        }
    }
}

void AbilityMenu::ShowOnTop(const AbilityButton& button)
{
    // Without a crew record the panel keeps what it last showed.
    if (const ExperienceState* record = CrewRecord()) {
        PlayIntro(*top);
        top->Show(*record, button.GetPerkName(), button.GetCategory(), button.level);
    }
}

void AbilityMenu::Update(const FrameParams& params)
{
    // Holds the menu alive until the update returns, even if a callback drops the last other
    // reference. The menu must therefore be owned by a shared_ptr.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    const float dt = params.step;
    flashTimer = std::max(0.0f, flashTimer - dt);

    if (list != nullptr && pendingIndex >= 0 && static_cast<size_t>(pendingIndex) < list->children.size()) {
        // The step runs in the update the wait ends in, so that steps come one wait apart.
        if (stepTimer > 0.0f)
            stepTimer -= dt;
        // At most one step is made per update, however long the frame was.
        if (stepTimer <= 0.0f && FocusedIndex() != pendingIndex) {
            StepTowardsPending();
            // The further down the target, the shorter the wait: at position 3 it is 0.25 / 2 =
            // 0.125 s, at position 9 it is 0.25 / 5 = 0.05 s. Adding to the timer instead of
            // setting it carries the overshoot into the next wait.
            stepTimer += kStepSeconds / (static_cast<float>(pendingIndex + 1) * 0.5f);
        } else if (stepTimer <= 0.0f && !ready) {
            // Reached one wait after the focus has arrived; from here on Unlock works and the
            // focus mark pulses.
            ready = true;
            if (AbilityButton* pending = ButtonAt(pendingIndex); pending != nullptr && pending->focusPanel != nullptr) {
                pending->focusPanel->hidden = false;
                pending->focusPanel->PlaySegment(true, "");
            }
        }
    }

    AbilityButton* focused = ButtonAt(FocusedIndex());
    // The panel is filled only when the focus moves to another button, so its intro does not
    // restart every frame.
    if (focused != nullptr && focused != shownButton) {
        shownButton = focused;
        ShowOnTop(*focused);
    }

    top->Update(params);
    if (bar != nullptr) {
        // During a reveal there is no way back; the prompt stays hidden afterwards too, when the
        // other entry offers to continue.
        bar->SetEntryHidden(kBackEntry, unlockMode);
        // perkToUnlock is kept after the unlock, so this entry stays visible as the "continue"
        // prompt.
        bar->SetEntryHidden(kUnlockEntry, perkToUnlock.empty());
    }
    // The base call below goes to MenuItem, not Menu, so layout and navigator are run here.
    LayoutToView();
    navigator->Update();
    MenuItem::Update(params);
}

void AbilityMenu::Unlock()
{
    AbilityButton* button = ButtonAt(pendingIndex);
    // After an unlock pendingIndex is -1 and the button is null, so a repeated call ends here.
    if (!ready || perkToUnlock.empty() || button == nullptr || button->hidden)
        return;
    if (button->focusPanel != nullptr) {
        button->focusPanel->hidden = true;
        button->focusPanel->PlaySegment(false, "");
    }
    button->effects.Spawn(kUnlockEffect, true);
    button->SetPerk(perkToUnlock, button->category, button->level);
    PlayCue(components, kUnlockSound);
    // The focus does not move in an unlock, so Update would see no change; the panel is refreshed
    // here instead.
    shownButton = button;
    ShowOnTop(*button);
    button->onActivate = nullptr;
    ready = false;
    pendingIndex = -1;
    flashTimer = kFlashSeconds;
    if (bar != nullptr)
        bar->SetEntry(IndicatorBarEntry("menu_accept", "continue", [this] { RequestClose(); }), kUnlockEntry);
}

bool AbilityMenu::HandleInput(UserInput& input)
{
    // Every path returns true, so the menu passes no input on, even while it closes.
    if (closed || IsClosing())
        return true;
    const std::shared_ptr<MenuItem> self = shared_from_this();
    if (pendingIndex >= 0) {
        // Input is swallowed during the walk, so the player can neither move the focus nor skip
        // ahead.
        if (!ready)
            return true;
        // Read before the button and the bar get the input, as either may consume the press.
        const bool accept = input.IsPressed("menu_accept");
        if (AbilityButton* pending = ButtonAt(pendingIndex))
            pending->HandleInput(input);
        if (bar != nullptr)
            bar->HandleInput(input);
        // The bar's prompt may have unlocked already; a second call does nothing.
        if (accept)
            Unlock();
        return true;
    }

    if (bar != nullptr)
        bar->HandleInput(input);
    // The bar's back entry may just have closed the menu, so the state is checked again.
    if (closed || IsClosing())
        return true;
    if (top->HandleInput(input))
        return true;
    if (input.ConsumePressed("menu_cancel") || input.ConsumePressed("menu_info")) {
        PlayMenuCancelCue(components);
        RequestClose();
        return true;
    }
    // Accept closes the menu only after a reveal; while browsing it is left to the base menu.
    if (Revealed() && (input.ConsumePressed("menu_accept") || input.ConsumePressed("skip"))) {
        PlayCue(components, components != nullptr ? components->acceptSoundName : std::string());
        RequestClose();
        return true;
    }
    Menu::HandleInput(input);
    return true;
}

void AbilityMenu::RequestClose()
{
    // Without this check a second request would start the top panel's outro again.
    if (closed || IsClosing())
        return;
    if (top->HasAnimation("outro"))
        top->PlaySegment(false, "outro");
    Menu::RequestClose();
}

void AbilityMenu::Draw(RenderContext& context)
{
    // The menu spreads over several views: view 0 gets the top panel and the flash, higher ones
    // the bottom background, and the menu's own view also its items.
    if (context.viewIndex > 0) {
        const ScreenView* view = FindScreenView(context.viewIndex);
        const fpRect area = view != nullptr ? view->visibleArea : fpRect();
        DrawTextureCentred(context, backgroundBottom,
                           fpVector2(area.x + area.width * 0.5f, area.y + area.height * 0.5f), 1.0f,
                           Color4{1.0f, 1.0f, 1.0f, 1.0f});
    } else if (context.viewIndex == 0) {
        top->Draw(context);
    }
    if (context.viewIndex == viewIndex) {
        LayoutToView();
        MenuItem::Draw(context);
    }
    // Drawn last, so that the flash covers what the menu has put in view 0.
    if (context.viewIndex == 0 && flashTimer > 0.0f)
        DrawFlash(context);
}

void AbilityMenu::DrawFlash(RenderContext& context) const
{
    const ScreenView* view = FindScreenView(context.viewIndex);
    if (view == nullptr || context.primitiveBatch == nullptr)
        return;
    // Rounded rather than cut off: an alpha of 0.5 gives 127.5 and becomes 128.
    const auto alpha = static_cast<uint8_t>(std::lround(AbilityFlashAlpha(flashTimer) * 255.0f));
    if (context.quadBatch != nullptr)
        context.quadBatch->FlushKeepingState();
    PrimitiveBatch& batch = *context.primitiveBatch;
    batch.Begin(ToNumber(BlendMode::Premultiplied), Matrix4::Identity());
    // In premultiplied form white at a given alpha has that alpha in all four channels.
    batch.AddFilledRect(view->visibleArea, PackedColor{alpha, alpha, alpha, alpha});
    batch.Flush();
}

} // namespace qrn
