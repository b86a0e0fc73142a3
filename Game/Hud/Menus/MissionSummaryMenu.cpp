/*
 * Counts up a mission's stars in timed steps. The constructor hides the rows and creates their
 * icons up front, so the steps mostly unhide things: RunStep reveals one row per call, then the
 * territory labels, the gain and the continue prompt. Update paces this with stepTimer, places the
 * icons and closes this menu once the lower part has closed. HandleInput can set skipping, after
 * which Update no longer waits between steps. The lower part is a separate menu that is updated,
 * drawn and given input by hand.
 */
#include "Game/Hud/Menus/MissionSummaryMenu.h"

#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteSet.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/ContinuePrompt.h"
#include "Game/Hud/Menus/MenuLooks.h"
#include "Game/Hud/Menus/MissionInfoIcon.h"
#include "Game/Hud/Menus/MissionSummaryMenuSub.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kTotalLine = "panel_total_line";
constexpr const char* kBoundsChild = "bounds";

void Show(MenuItem* item)
{
    if (item != nullptr)
        item->hidden = false;
}

// Components of another type give null, and the menu then runs without sounds and with a territory
// reputation of 0.
World* WorldOf(MenuComponents* components)
{
    const auto* game = dynamic_cast<GameUIComponents*>(components);
    return game != nullptr ? game->world : nullptr;
}

std::string MissionName(const MissionSummaryView& values)
{
    return values.encounter != nullptr && !values.encounter->LocalizedNameId.empty()
               ? Localize(values.encounter->LocalizedNameId.str())
               : std::string();
}

int32_t TerritoryReputation(const World* world)
{
    return world != nullptr && world->gameSession != nullptr ? world->gameSession->territoryReputation : 0;
}

// The size of the icon's "bounds" child; false when it has none.
bool IconBounds(const MissionInfoIcon& icon, fpVector2& size)
{
    Sprite* root = icon.GetSprite();
    Sprite* bounds = root != nullptr ? root->FindChild(kBoundsChild) : nullptr;
    if (bounds == nullptr)
        return false;
    std::vector<fpVector2> points;
    if (!bounds->GetShapePointsByKind(kSpriteBoundsShapeKind, points, false, false) || points.empty())
        return false;
    const fpRect box = BoundingBox(points);
    size = fpVector2(box.width, box.height);
    return true;
}

} // namespace

// The initialisers read values_ and not values, because members are initialised in declaration
// order and values is declared after record and oldBest.
MissionSummaryMenu::MissionSummaryMenu(MenuComponents* components_, const MissionSummaryView& values_)
    : Menu(components_, kLayout, kRoot), world(WorldOf(components_)), record(values_.record),
      oldBest(values_.previousReputation), values(values_)
{
    // Indexed by Row, so these pairs must stay in the order of that enum.
    static constexpr const char* kNames[RowCount][2] = {{"label_objectives", "panel_objectives"},
                                                        {"label_master_loot", "panel_master_loot"},
                                                        {"label_casualties", "panel_casualties"},
                                                        {"label_total", "panel_total"}};
    for (size_t row = 0; row < RowCount; ++row) {
        rows[row].label = FindChild(kNames[row][0]);
        rows[row].panel = FindChild(kNames[row][1]);
        for (MenuItem* item : {rows[row].label, rows[row].panel})
            if (item != nullptr)
                item->hidden = true;
    }
    totalLine = FindChild(kTotalLine);
    if (totalLine != nullptr)
        totalLine->hidden = true;

    BuildIcons();

    background = LoadTopBackground(components_);

    // The territory digit starts at the session's reputation; ShowGain later rewrites it with the
    // gain added.
    sub = std::make_shared<MissionSummaryMenuSub>(MissionName(values), components_, oldBest,
                                                  record != nullptr ? record->ReputationAvailable : 0,
                                                  TerritoryReputation(world));
    if (sub->territoryLabel != nullptr) {
        const GameSession* session = world != nullptr ? world->gameSession : nullptr;
        const TerritoryDefinition* territory = session != nullptr && session->persistent != nullptr
                                                   ? TerritoryDefinition::Find(session->persistent->CurrentTerritory)
                                                   : nullptr;
        sub->territoryLabel->SetArgument(0, territory != nullptr && !territory->LocalizedNameId.empty()
                                                ? Localize(territory->LocalizedNameId.str())
                                                : std::string());
    }
}

MissionSummaryMenu::~MissionSummaryMenu() = default;

// With 3 earned, 1 collected and 2 fallen the total is 2. It can go below zero, in which case no
// icon in the total row is lit.
int32_t MissionSummaryMenu::MissionTotal() const
{
    return values.earnedReputation + values.collected - values.fallenCrew;
}

void MissionSummaryMenu::BuildIcons()
{
    // One flag is passed for all the icons, so a missing sprite found for one is known when the
    // next is created.
    bool missingLogged = false;
    // The returned reference is to the icon itself, which the shared pointer owns, so it stays
    // valid when the vector grows.
    const auto add = [&](Row row) -> MissionInfoIcon& {
        rows[row].icons.push_back(std::make_shared<MissionInfoIcon>(
            CreateFromOwnSet(sprite, kStarSprite, "mission summary", "its stars", missingLogged)));
        return *rows[row].icons.back();
    };
    // Highest index first: the first icon of a row sits at its right edge.
    for (int32_t i = values.possibleReputation - 1; i >= 0; --i) {
        // With 3 possible and 2 earned, index 2 is pushed first and stays unlit at the right edge,
        // then 1 and 0 are lit, so the row fills from the left.
        MissionInfoIcon& icon = add(Objectives);
        if (i < values.earnedReputation)
            icon.Show(true);
        else
            icon.Hide(false);
    }
    for (int32_t i = values.masterLootCount - 1; i >= 0; --i) {
        MissionInfoIcon& icon = add(MasterLoot);
        if (i < values.collected)
            icon.Show(true);
    }
    // One icon per fallen crew member, with no unlit places; without losses the row stays empty
    // and its label is dimmed below.
    for (int32_t i = 0; i < values.fallenCrew; ++i)
        add(Casualties).Hide(true);
    const int32_t total = MissionTotal();
    // Without a record the maximum is 0 and the total row gets no icons, whatever the total is.
    const int32_t maximum = record != nullptr ? record->ReputationAvailable : 0;
    for (int32_t i = maximum - 1; i >= 0; --i) {
        MissionInfoIcon& icon = add(Total);
        if (i < total)
            icon.Show(true);
    }
    // Stops before Total, so the total's label keeps its alpha even when its row is empty.
    for (size_t row = 0; row < Total; ++row) {
        MenuItem* label = rows[row].label;
        if (rows[row].icons.empty())
            SetItemAlpha(label, kEmptyRowAlpha);
    }
    // The icons are all made from the same star sprite, so measuring the first one found is
    // enough. If it has no usable bounds, the default spacing stays.
    for (const IconRow& row : rows) {
        if (!row.icons.empty()) {
            fpVector2 size;
            if (IconBounds(*row.icons.front(), size))
                iconSpacing = size;
            break;
        }
    }
}

void MissionSummaryMenu::PlaySound()
{
    if (world != nullptr)
        world->PlaySound(mapped_const_string_ref::Intern(kShowSound), 1.0f, 1.0f);
}

bool MissionSummaryMenu::RevealRow(MenuItem* label, MenuItem* panel)
{
    // A missing label counts as already revealed, so RunStep moves on to the next row instead of
    // stalling; that row's panel then stays hidden.
    if (label == nullptr || !label->hidden)
        return false;
    if (!skipping)
        PlaySound();
    label->hidden = false;
    Show(panel);
    return true;
}

void MissionSummaryMenu::Update(const FrameParams& params)
{
    // Closing may release the owner's reference, so this one keeps the menu alive to the end of
    // the update.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    sub->Update(params);
    // The lower part closes itself from its continue prompt; this menu notices here and follows.
    if (sub->closed) {
        RequestClose();
        return;
    }
    Menu::Update(params);
    // Runs before the timer's early return, so the icons keep moving while a step is waiting.
    PlaceRows(params.step);

    if (stepTimer > 0.0f && !skipping) {
        stepTimer -= params.step;
        return;
    }
    // Adding instead of resetting carries the overshoot over: a timer at -0.01 becomes 0.39, so
    // long frames do not add up to a delay.
    stepTimer += kStepSeconds;
    RunStep();
}

void MissionSummaryMenu::RunStep()
{
    switch (step) {
    case Step::Rows:
        // Each call starts again at the first row; those already shown return false, so the second
        // call passes Objectives and reveals MasterLoot.
        for (size_t row = 0; row < RowCount; ++row) {
            if (RevealRow(rows[row].label, rows[row].panel)) {
                if (row == Total)
                    Show(totalLine);
                return;
            }
        }
        // Reached once no row is left to reveal; the territory appears in this same call, without
        // an empty step in between.
        step = Step::Gain;
        if (!skipping)
            PlaySound();
        // Comes on top of the wait Update has just added, so the gain follows after about 0.8
        // seconds instead of 0.4.
        stepTimer += kStepSeconds;
        ShowTerritory();
        return;
    case Step::Gain:
        if (!skipping)
            PlaySound();
        ShowGain();
        step = Step::Prompt;
        return;
    case Step::Prompt:
        sub->ShowContinue();
        step = Step::Waiting;
        return;
    default:
        return;
    }
}

void MissionSummaryMenu::ShowTerritory()
{
    // The casts give the list a single element type; a mix of Label and MenuItem pointers would
    // not compile.
    for (MenuItem* item : {sub->missionLabel, static_cast<MenuItem*>(sub->territoryLabel),
                           static_cast<MenuItem*>(sub->territoryDigit), sub->missionPanel, sub->territoryPanel})
        Show(item);
}

// Lights only the newly won stars, as the lower part's constructor lit the earlier ones. With an
// old best of 2 and a new one of 4, stars 2 and 3 light up, a reputation of 10 becomes 12 and the
// change label gets 2. Without a record the new best equals the old and nothing changes; an
// uncompleted mission shows neither change label.
void MissionSummaryMenu::ShowGain()
{
    const int32_t newBest = record != nullptr ? record->ReputationEarned : oldBest;
    const bool completed = record != nullptr && record->Completed;
    for (int32_t i = oldBest; i < newBest && i < static_cast<int32_t>(sub->stars.size()); ++i)
        if (i >= 0)
            sub->stars[static_cast<size_t>(i)]->Show(true);
    if (newBest > oldBest) {
        if (sub->territoryDigit != nullptr)
            sub->territoryDigit->SetText(std::to_string(TerritoryReputation(world) + newBest - oldBest));
        if (completed && sub->changeYes != nullptr) {
            sub->changeYes->SetArgument(0, std::to_string(newBest - oldBest));
            sub->changeYes->hidden = false;
        }
    } else if (completed && sub->changeNo != nullptr) {
        sub->changeNo->hidden = false;
    }
}

// Lays icons leftwards from the panel's right edge: with the edge at 500 and a spacing of 69 they
// sit at 500, 431 and 362. Icons of a hidden row are neither placed nor advanced.
void MissionSummaryMenu::PlaceRows(float dt)
{
    for (const IconRow& row : rows) {
        if (row.panel == nullptr || row.panel->hidden)
            continue;
        const fpRect& panel = row.panel->screenRect;
        const float right = panel.x + panel.width;
        const float centreY = panel.y + panel.height * 0.5f;
        for (size_t k = 0; k < row.icons.size(); ++k) {
            row.icons[k]->SetPosition(fpVector2(right - static_cast<float>(k) * iconSpacing.x, centreY));
            row.icons[k]->Update(dt);
        }
    }
    sub->PlaceStars(iconSpacing.x, dt);
}

bool MissionSummaryMenu::HandleInput(UserInput& input)
{
    const std::shared_ptr<MenuItem> self = shared_from_this();
    InputLayerGuard guard;
    guard.Begin(input, *this);
    // The lower part sees the input before the request is read, so its continue prompt gets the
    // first chance at a press.
    sub->HandleInput(input);
    // The flag tells the reader whether the sequence has finished, which is when closing becomes
    // an option.
    const AfterMissionRequest request = ReadAfterMissionRequest(input, step == Step::Waiting);
    if (request == AfterMissionRequest::Close) {
        sub->RequestClose();
        RequestClose();
    } else if (request == AfterMissionRequest::Skip && !skipping) {
        skipping = true;
        PlaySound();
    }
    Menu::HandleInput(input);
    guard.End();
    // Whatever is left is consumed, so nothing behind the summary reacts while it is open.
    input.ConsumeAll();
    return true;
}

void MissionSummaryMenu::Draw(RenderContext& context)
{
    // Drawn ahead of the view test because the lower part tests the context against its own view
    // index.
    sub->Draw(context);
    if (context.viewIndex != viewIndex)
        return;
    DrawCentred(context, background, screenRect);
    LayoutToView();
    MenuItem::Draw(context);
    if (context.quadBatch == nullptr)
        return;
    // The icons are not child items, so they are drawn here, after the panels and therefore over
    // them.
    for (const IconRow& row : rows) {
        if (row.panel == nullptr || row.panel->hidden)
            continue;
        for (const std::shared_ptr<MissionInfoIcon>& icon : row.icons)
            icon->Draw(*context.quadBatch);
    }
}

} // namespace qrn
