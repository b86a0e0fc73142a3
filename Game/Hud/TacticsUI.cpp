/*
 * Drives the battle HUD from a layout whose children are looked up by name once, in the
 * constructor; a missing child stays null, so the code tests before each use. HandleInput ranks
 * the claims on one input: the minimap first where it holds a press or is to be closed, then the
 * child items, then the minimap again, then the turn banner. Update spreads the root's colour,
 * refreshes the prompt and the name label, and passes the frame on. Draw works out afresh which
 * areas are hidden, so visibility set before it in a frame may be overruled there.
 */
#include "Game/Hud/TacticsUI.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/RectOps.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Input/PointerGestures.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Actions/Action.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/CrewUI.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Hud/MiniMapMenu.h"
#include "Game/Hud/StatusBar.h"
#include "Game/Hud/TurnUI.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kLayout = "UI/ui";

bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) < TacticsUI::kRectTolerance;
}

// The pieces below the root carry its colour, which holds the HUD fade.
void CopyColour(const Color4& colour, MenuItem* item)
{
    if (item != nullptr && item->sprite)
        item->sprite.sprite->SetColor(colour.r, colour.g, colour.b, colour.a);
}

// An index without a view gives a default rectangle instead of a null to test for, so ComputeScale
// can read a width from it regardless.
fpRect VisibleArea(int32_t viewIndex)
{
    const ScreenView* view = FindScreenView(viewIndex);
    return view != nullptr ? view->visibleArea : fpRect();
}

} // namespace

// Components may be null: the world stays null and the turn banner gets an empty sprite reference.
// The order matters further down, because the status bar shift needs the minimap button and panel,
// and AttachPanels needs the bar and the description panel already found.
TacticsUI::TacticsUI(GameUIComponents* components_)
    : Menu(components_, kLayout, "ui_tactics_status"), gameComponents(components_),
      world(components_ != nullptr ? components_->world : nullptr)
{
    const MenuDefinition& menu = HudMenuSettings();

    SpriteRef turnSprite;
    if (components_ != nullptr && components_->assets != nullptr) {
        if (const std::shared_ptr<SpriteManager> manager =
                components_->assets->Get<SpriteManager>(mapped_const_string_ref::Intern(kLayout)))
            turnSprite = SpriteRef(manager->CreateSprite("ui_turn"));
    }
    turnUI = std::make_shared<TurnUI>(this, components_, turnSprite);
    turnUI->SetRect(VisibleArea(0));

    actionsArea = dynamic_cast<ActionsUI*>(FindChild("actionsui_actionsarea"));
    crewArea = dynamic_cast<CrewUI*>(FindChild("crewui_crewarea"));
    mapArea = FindChild("mapui_maparea");

    // A layout without a map area gets the panel if the toggle input is enabled; a layout with one
    // gets it only through MiniMapDisplayOption, and its own area is then hidden.
    if ((mapArea == nullptr && menu.MiniMapToggleInput) || menu.MiniMapDisplayOption)
        miniMapMenu = std::make_shared<MiniMapMenu>(components_);
    if (mapArea != nullptr && miniMapMenu)
        mapArea->hidden = true;

    statusBar = dynamic_cast<StatusBar*>(FindChild("statusbar_top"));
    minimapButton = dynamic_cast<Button*>(FindChild("button_minimap"));
    // The button is kept only if it has a status bar beside it, a minimap to toggle and the
    // setting behind it. Otherwise it is hidden and its pointer nulled, so later code takes a
    // non-null minimapButton as one that is in use.
    if (minimapButton != nullptr && statusBar != nullptr && miniMapMenu && menu.ShowSmallIndicatorButtons) {
        minimapButton->onActivate = [this] { miniMapMenu->ToggleExpanded(); };
        minimapButton->toggled = false;
        // The status bar starts right of the button when they would overlap.
        if (RectsOverlap(minimapButton->screenRect, statusBar->screenRect)) {
            // The shift is measured between screen rectangles and applied to the layout rectangle.
            // With the button ending at 100 and the bar starting at 80, the bar moves by max(80,
            // 101) - 80 = 21. The max keeps the shift from going negative, so the bar never moves
            // left.
            fpRect rect = statusBar->layoutRect;
            const float shift =
                std::max(statusBar->screenRect.x, minimapButton->screenRect.Right() + 1.0f) - statusBar->screenRect.x;
            rect.x += shift;
            statusBar->SetRectUnanchored(rect);
            statusBar->LayoutSubtree();
        }
    } else if (minimapButton != nullptr) {
        minimapButton->hidden = true;
        minimapButton = nullptr;
    }

    bottomBar = dynamic_cast<IndicatorBar*>(FindChild("indicatorbar_bot"));
    if (bottomBar != nullptr) {
        std::vector<IndicatorBarEntry> list;
        // The position of the interaction entry depends on whether a pause entry stands before it.
        // interactionEntryIndex records that, and later changes to the prompt must go through it.
        if (menu.ShowSmallIndicatorButtons) {
            IndicatorBarEntry pause("menu_pause", "", [this] { OnPauseEntry(); });
            pause.kind = IndicatorBarKind::Pause;
            list.push_back(std::move(pause));
            interactionEntryIndex = 1;
        } else {
            interactionEntryIndex = 0;
        }
        // An empty placeholder, hidden just below, so that the index is valid before the first
        // hint arrives.
        list.push_back(MakeInteractionEntry(""));
        bottomBar->entries = std::move(list);
        bottomBar->dirty = true;
        bottomBar->SetEntryHidden(static_cast<size_t>(interactionEntryIndex), true);
        if (menu.RoamingIndicatorBarDisableBorders)
            bottomBar->fillMode = IndicatorBarFill::Minimal;
    }

    crewNameLabel = dynamic_cast<Label*>(FindChild("label_crew_name"));
    actionsBar = dynamic_cast<IndicatorBar*>(FindChild("indicatorbar_actions"));
    if (actionsBar != nullptr) {
        actionsBar->buttonPadding = 0.0f;
        actionsBar->buttonSize = static_cast<float>(menu.TacticsBarButtonSize);
        if (menu.TacticsBarWidthOverride) {
            // The same centre, the overriding width.
            fpRect rect = actionsBar->layoutRect;
            // For a bar at 100 with width 400 and an override of 300, x becomes 100 + (400 - 300)
            // / 2 = 150, and the centre stays at 300. The x must be computed before the width is
            // overwritten.
            rect.x += (rect.width - menu.TacticsBarWidthOverrideValue) / 2.0f;
            rect.width = menu.TacticsBarWidthOverrideValue;
            actionsBar->SetRectUnanchored(rect);
            actionsBar->LayoutSubtree();
        }
    }

    actionDescPanel = FindChild("panel_action_desc");
    turnPanel = FindChild("panel_turnui_default");
    if (actionsArea != nullptr)
        actionsArea->AttachPanels(actionsBar, actionDescPanel);

    if (SystemEvents* events = SystemEvents::GetInstance())
        viewConnections.push_back(events->Resized.Connect(this, &TacticsUI::ApplyScale));
    // The event covers later resizes only, so the first scale is applied by hand, once all the
    // areas are known.
    ApplyScale();
}

// The resize subscription goes first, then the minimap and the turn banner. The minimap button's
// handler captures this object and uses miniMapMenu without a test, so the button must not be
// activated after the reset.
TacticsUI::~TacticsUI()
{
    viewConnections.clear();
    miniMapMenu.reset();
    turnUI.reset();
}

// Builds both the placeholder and the live prompt: without text the entry names no input, with
// text it names "activate".
IndicatorBarEntry TacticsUI::MakeInteractionEntry(const std::string& text)
{
    IndicatorBarEntry entry(text.empty() ? "" : "activate", "", [this] { Interact(); });
    entry.text = text;
    entry.kind = IndicatorBarKind::Prompt;
    entry.peekInput = true;
    // No activation sound: the interaction itself makes one.
    entry.activateSoundOverride = std::string();
    return entry;
}

bool TacticsUI::InMapMode() const
{
    return world != nullptr && world->gameSession != nullptr && world->gameSession->mapOpen;
}

// Without a world this answers true, so a caller that goes on to use the world needs its own null
// test, as Interact and UpdateInteractionPrompt have.
bool TacticsUI::NoEncounter() const
{
    return world == nullptr || world->encounterPhase == EncounterState::Free;
}

bool TacticsUI::MinimapVisible() const
{
    return miniMapMenu && !miniMapMenu->hidden;
}

// Both callbacks must be set, and the first must agree, before the menu toggles.
void TacticsUI::OnPauseEntry()
{
    if (canOpenPauseMenu && canOpenPauseMenu() && togglePauseMenu)
        togglePauseMenu();
}

// With a view 1600 wide and a bar of 400, each side has 600 free and the scale is 600 / 600 = 1.
// At a view width of 1000 it would be 300 / 600 = 0.5, unless TacticsScaleMin is higher. The
// maximum is applied last, so it wins should the two limits cross.
float TacticsUI::ComputeScale() const
{
    const MenuDefinition& menu = menuSettings_.Get();
    const float barWidth = actionsBar != nullptr ? actionsBar->screenRect.width : 0.0f;
    float scale = ((VisibleArea(viewIndex).width - barWidth) * 0.5f) / kScaleReferenceWidth;
    scale = std::max(scale, menu.TacticsScaleMin);
    scale = std::min(scale, menu.TacticsScaleMax);
    return scale;
}

void TacticsUI::ApplyScale()
{
    const fpRect bar = actionsBar != nullptr ? actionsBar->screenRect : fpRect();
    const float scale = ComputeScale();
    LayoutToView();
    // The scale and the rectangle to keep clear are set before Relayout, so that the new layout
    // can use both.
    if (actionsArea != nullptr) {
        actionsArea->iconScale = scale;
        actionsArea->keepClearRect = bar;
        actionsArea->Relayout();
    }
    if (crewArea != nullptr) {
        crewArea->iconScale = scale;
        crewArea->keepClearRect = bar;
        crewArea->Relayout();
    }
}

bool TacticsUI::IsOverHudArea(const UserInput& input) const
{
    const fpVector2 point(input.pointerX, input.pointerY);
    if (actionsArea != nullptr && InflateRect(actionsArea->GetIconBounds(), kIconShieldMargin).Contains(point))
        return true;
    if (crewArea != nullptr && InflateRect(crewArea->GetIconBounds(), kPortraitShieldMargin).Contains(point))
        return true;
    // For the two bars only the buttons' bounds count: a press on an empty stretch of a bar is not
    // shielded, and a hidden bar shields nothing.
    for (const IndicatorBar* bar : {bottomBar, actionsBar}) {
        if (bar != nullptr && !bar->hidden && bar->GetButtonsBounds().Contains(point))
            return true;
    }
    return minimapButton != nullptr && !minimapButton->hidden &&
           InflateRect(minimapButton->screenRect, kMinimapButtonShieldMargin).Contains(point);
}

// Returns whether the HUD took the input. In map mode it leaves the input alone and claims
// nothing.
bool TacticsUI::HandleInput(UserInput& input)
{
    if (InMapMode())
        return false;
    activeInputLayer = input.pointerViewIndex;
    // The minimap is given this copy, taken before the guard and the children can consume
    // anything. Whatever the minimap consumes is therefore consumed in the copy only, and each
    // branch below has to clear the real input itself.
    UserInput untouched = input;
    InputLayerGuard guard;
    guard.Begin(input, *this);

    bool taken = false;
    // Placed before the hidden test, so the toggle works even while the HUD is hidden.
    if (miniMapMenu && !miniMapMenu->onSecondaryScreen && input.IsPressed("minimap")) {
        miniMapMenu->ToggleExpanded();
        taken = true;
    }
    if (MinimapVisible() && !miniMapMenu->IsCompactShown() && !NoEncounter() && world != nullptr)
        world->interfaceTookInput = true;

    // A hidden HUD forwards nothing to its children; only a minimap on the secondary screen still
    // gets its input.
    if (hidden) {
        if (!taken && miniMapMenu && miniMapMenu->onSecondaryScreen)
            taken = miniMapMenu->HandleInput(untouched);
        return taken;
    }

    // A press the map took stays the map's up to its release: the children would take that release
    // for their own pointer-bound action (the action bar picks its shot on it, which then holds the
    // camera), and the map would see its drag end late. Its frames go to the map first and, taken,
    // to no one else.
    if (!taken && MinimapVisible() && miniMapMenu->HoldsPress() && miniMapMenu->HandleInput(untouched)) {
        ClearPointerGestures(input);
        input.pointerDown = false;
        input.ConsumeAll();
        // There is no return here: the children and the turn banner still run on the emptied
        // input, and the flag keeps the branches below from giving the map the same frame twice.
        taken = true;
    }

    // The expanded map takes a cancel before the bar's pause entry sees it: it closes the map only.
    if (!taken && MinimapVisible() && !miniMapMenu->IsCompactShown() &&
        (input.IsPressed("cancel_or_pause") || input.IsPressed("menu_cancel")) && miniMapMenu->HandleInput(untouched)) {
        input.ConsumeAll();
        return true;
    }

    // ForwardInput stands on the left of the "or" so that it runs even when the input is already
    // taken.
    taken = ForwardInput(input) || taken;

    // A press counts even if a child took it, because it must still be shielded from the battle. A
    // release counts only while nobody has taken it.
    const bool pointerActivity = input.pointerPressed || (input.pointerReleased && !taken);
    if (pointerActivity) {
        const bool over = IsOverHudArea(input);
        if (over)
            ClearPointerGestures(input);
        // Presses on a HUD area are not offered to the map, even where the map lies under that
        // area.
        if (!taken && !over && MinimapVisible()) {
            const bool mapTook = miniMapMenu->HandleInput(untouched);
            if (mapTook) {
                // The map's press, or the release that ends its drag, is the map's alone: the battle
                // would start a camera drag of its own against the map's steering, or walk the unit.
                ClearPointerGestures(input);
                taken = true;
            } else if (!miniMapMenu->IsCompactShown() && input.pointerReleased) {
                // A click on the battle beside the expanded map closes it and goes no further.
                ClearPointerGestures(input);
                miniMapMenu->Collapse();
                taken = true;
            }
        }
    } else if (!taken && MinimapVisible()) {
        taken = miniMapMenu->HandleInput(untouched);
        // Hovering or holding over the expanded map must not aim, pick or walk in the battle under it.
        if (miniMapMenu->CoversPointer(input)) {
            ClearPointerGestures(input);
            input.pointerDown = false;
        }
    }

    if (turnUI)
        taken = turnUI->HandleInput(input) || taken;
    return taken;
}

// Runs after Menu::Update so that it reads the panel's position for this frame. Only the position
// is taken over: a panel at y 200 with a slack of 12 puts the banner at y 212, in its own size.
// Differences below the tolerance skip the move.
void TacticsUI::KeepTurnUIUnderCrew()
{
    if (turnPanel == nullptr || !turnUI)
        return;
    const float slack = crewArea != nullptr ? crewArea->scaleSlack : 0.0f;
    const fpRect& current = turnUI->screenRect;
    const fpRect wanted(turnPanel->screenRect.x, turnPanel->screenRect.y + slack, current.width, current.height);
    if (NearlyEqual(wanted.x, current.x) && NearlyEqual(wanted.y, current.y))
        return;
    turnUI->PlaceOnScreen(wanted);
}

// Rebuilds the entry only when the hint text changes, while visibility is set on each call. During
// an encounter nothing is touched, and lastHint keeps its value until roaming resumes.
void TacticsUI::UpdateInteractionPrompt(const MenuDefinition& menu)
{
    if (bottomBar == nullptr || !NoEncounter() || world == nullptr)
        return;
    const std::string& hint = world->interactionHint;
    const auto index = static_cast<size_t>(interactionEntryIndex);
    if (hint != lastHint) {
        lastHint = hint;
        // An emptied hint keeps the old entry, only hidden.
        if (!hint.empty())
            bottomBar->SetEntry(MakeInteractionEntry(hint), index);
    }
    bottomBar->SetEntryHidden(index, !(menu.AlwaysShowIndicatorBarInteraction && !hint.empty()));
}

void TacticsUI::UpdateCrewName(float dt, const MenuDefinition& menu)
{
    if (crewNameLabel == nullptr)
        return;
    // Without HideNameLabel the timer is refilled on each call and never runs out. With it, the
    // remaining time runs down and the last second fades: at 0.4 seconds left the alpha is 0.4.
    // Above one second the clamp holds it at 1.
    if (!menu.HideNameLabel)
        crewNameTimer = kCrewNameHoldSeconds;
    if (crewNameTimer > 0.0f)
        crewNameTimer -= dt;
    bool show = false;
    if (crewNameTimer > 0.0f) {
        if (crewNameLabel->sprite)
            crewNameLabel->sprite.sprite->SetAlpha(std::clamp(crewNameTimer, 0.0f, 1.0f));
        if (world != nullptr && !NoEncounter() && world->IsPlayerFactionActive() && !ModalOpen()) {
            show = true;
            if (const Actor* unit = world->GetActiveActor()) {
                if (world->GetCrewMember(*unit) != nullptr)
                    crewNameLabel->SetTextKey(unit->GetActorDefinition().Name.c_str());
            }
        }
    }
    crewNameLabel->hidden = !show;
}

void TacticsUI::Update(const FrameParams& params)
{
    const MenuDefinition& menu = menuSettings_.Get();
    const Color4 rootColour = sprite ? sprite.sprite->color : Color4(1.0f, 1.0f, 1.0f, 1.0f);
    CopyColour(rootColour, actionsArea);
    CopyColour(rootColour, crewArea);
    CopyColour(rootColour, actionsBar);

    if (menu.ShowSmallIndicatorButtons) {
        // The small pause and back buttons belong to the view the pointer is over.
        const bool otherLayer = activeInputLayer != viewIndex;
        if (actionsBar != nullptr) {
            actionsBar->SetEntryHidden(0, otherLayer);
            actionsBar->SetEntryHidden(1, otherLayer);
        }
        // Entry 0 is the pause entry that the constructor puts first under this same setting; the
        // prompt behind it is left to UpdateInteractionPrompt.
        if (bottomBar != nullptr)
            bottomBar->SetEntryHidden(0, otherLayer);
    }

    // Read back each frame, since the minimap also opens and closes by other ways than this
    // button, such as the "minimap" input or a click beside it.
    if (minimapButton != nullptr && miniMapMenu) {
        minimapButton->hidden = miniMapMenu->onSecondaryScreen;
        minimapButton->toggled = !miniMapMenu->hidden && !miniMapMenu->IsCompactShown();
    }

    Menu::Update(params);
    KeepTurnUIUnderCrew();
    if (turnUI) {
        CopyColour(rootColour, turnUI.get());
        turnUI->Update(params);
    }
    UpdateInteractionPrompt(menu);
    UpdateCrewName(params.step, menu);
    if (miniMapMenu)
        miniMapMenu->Update(params);
}

// Only the player's own actor may interact, and only outside encounters. The local ActionPtr holds
// the action while the callback runs with the raw pointer.
void TacticsUI::Interact()
{
    if (world == nullptr || !NoEncounter())
        return;
    Actor* unit = world->GetActiveActor();
    if (unit == nullptr || unit->id != world->playerActorId)
        return;
    const ActionPtr action = unit->FindAction("activate");
    if (interactionCallback)
        interactionCallback(unit->id, action.get(), std::string());
}

void TacticsUI::Draw(RenderContext& context)
{
    const MenuDefinition& menu = menuSettings_.Get();
    // In a view other than its own, the HUD draws at most the minimap and the turn banner, the
    // latter only when the layout has no panel for it. With a panel, the banner is drawn in the
    // HUD's own view further down.
    if (context.viewIndex != viewIndex) {
        if (miniMapMenu && menu.MiniMapHideWhenScreensOverlaid)
            miniMapMenu->Draw(context);
        if (turnUI && turnPanel == nullptr)
            turnUI->Draw(context);
        return;
    }
    const bool mapMode = InMapMode();
    if (miniMapMenu && !OpaqueMenuOpen() && !mapMode && !menu.MiniMapHideWhenScreensOverlaid)
        miniMapMenu->Draw(context);

    const bool covered = ModalOpen() || OpaqueMenuOpen() || mapMode;
    // These areas come back by themselves once nothing covers the HUD. The loop would also uncover
    // the layout's map area, so the test for the minimap panel has to follow it.
    for (MenuItem* area : {mapArea, static_cast<MenuItem*>(crewArea), static_cast<MenuItem*>(actionsArea)}) {
        if (area != nullptr)
            area->hidden = covered;
    }
    // With the minimap panel drawing the map, the layout's own map area stays empty: drawn, it would
    // be a second map with no pictures, its icons spread over the whole view.
    if (mapArea != nullptr && miniMapMenu)
        mapArea->hidden = true;
    // This only ever hides the two items and never shows them again here; AttachPanels gave both
    // to actionsArea.
    if (covered) {
        if (actionDescPanel != nullptr)
            actionDescPanel->hidden = true;
        if (actionsBar != nullptr)
            actionsBar->hidden = true;
    }
    if (actionsArea != nullptr)
        actionsArea->DrawDescriptionFrame(context);
    if (statusBar != nullptr)
        statusBar->hidden = covered || !NoEncounter();
    if (bottomBar != nullptr) {
        const bool dialogue = world != nullptr && world->gameSession != nullptr && world->gameSession->interfaceOverlay;
        bottomBar->hidden = covered || !NoEncounter() || dialogue;
    }
    if (turnUI && turnPanel != nullptr)
        turnUI->Draw(context);
    // Update set this flag from the secondary screen alone; the covered state is added here,
    // before the children are drawn.
    if (minimapButton != nullptr)
        minimapButton->hidden = covered || (miniMapMenu && miniMapMenu->onSecondaryScreen);

    LayoutToView();
    MenuItem::Draw(context);
}

} // namespace qrn
