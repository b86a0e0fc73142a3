/*
 * Prepares the lower part of the summary in its hidden state and leaves the timing to its owner.
 * The constructor finds the labels and panels, fills in what is known and hides them; the owner
 * later unhides them through the public pointers, lights the new stars and calls ShowContinue. The
 * owner must also keep calling PlaceStars, since nothing here positions or advances the stars
 * otherwise.
 */
#include "Game/Hud/Menus/MissionSummaryMenuSub.h"

#include <string>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/ContinuePrompt.h"
#include "Game/Hud/Menus/MissionInfoIcon.h"

namespace qrn {

namespace {

void Hide(MenuItem* item)
{
    if (item != nullptr)
        item->hidden = true;
}

} // namespace

MissionSummaryMenuSub::MissionSummaryMenuSub(const std::string& missionName, MenuComponents* components_,
                                             int32_t oldBest, int32_t starMaximum, int32_t territoryReputation)
    : Menu(components_, kLayout, kRoot)
{
    missionLabel = FindChild("label_mission_sum");
    if (auto* label = dynamic_cast<Label*>(missionLabel))
        label->SetText(missionName);
    Hide(missionLabel);
    missionPanel = FindChild("panel_mission_sum");
    Hide(missionPanel);

    bool missingLogged = false;
    // One icon for each star that can be won, with those below the old best lit: a maximum of 5
    // and an old best of 2 light stars 0 and 1.
    for (int32_t i = 0; i < starMaximum; ++i) {
        auto star = std::make_shared<MissionInfoIcon>(
            CreateFromOwnSet(sprite, kStarSprite, "mission summary", "its stars", missingLogged));
        if (i < oldBest)
            star->Show(true);
        stars.push_back(std::move(star));
    }

    territoryLabel = dynamic_cast<Label*>(FindChild("label_territory_sum"));
    Hide(territoryLabel);
    territoryPanel = FindChild("panel_territory_sum");
    Hide(territoryPanel);
    territoryDigit = dynamic_cast<Label*>(FindChild("label_territory_sum_digit"));
    if (territoryDigit != nullptr)
        territoryDigit->SetText(std::to_string(territoryReputation));
    Hide(territoryDigit);
    changeYes = dynamic_cast<Label*>(FindChild("label_change_yes"));
    changeNo = dynamic_cast<Label*>(FindChild("label_change_no"));
    for (Label* change : {changeYes, changeNo}) {
        if (change == nullptr)
            continue;
        change->hidden = true;
        change->PlaySegment(true, "");
    }

    bar = dynamic_cast<IndicatorBar*>(FindChild("indicatorbar_bot"));
    // Closes only this menu; the summary finds it closed on its next update and then closes too.
    SetHiddenContinuePrompts(bar, [this] { RequestClose(); });
}

MissionSummaryMenuSub::~MissionSummaryMenuSub() = default;

void MissionSummaryMenuSub::ShowContinue()
{
    if (continueShown)
        return;
    continueShown = true;
    ShowContinuePrompt(bar);
}

// Centres the whole row: three stars 60 apart around x = 300 land at 240, 300 and 360. The half
// spacing is there because positions are star centres, not left edges. Does nothing until the
// mission panel is revealed.
void MissionSummaryMenuSub::PlaceStars(float spacing, float dt)
{
    if (missionPanel == nullptr || missionPanel->hidden)
        return;
    const fpRect& panel = missionPanel->screenRect;
    const float n = static_cast<float>(stars.size());
    const float centreX = panel.x + panel.width * 0.5f;
    const float centreY = panel.y + panel.height * 0.5f;
    for (size_t k = 0; k < stars.size(); ++k) {
        const float x = centreX + static_cast<float>(k) * spacing - n * spacing * 0.5f + spacing * 0.5f;
        stars[k]->SetPosition(fpVector2(x, centreY));
        stars[k]->Update(dt);
    }
}

void MissionSummaryMenuSub::Draw(RenderContext& context)
{
    if (context.viewIndex != viewIndex)
        return;
    LayoutToView();
    MenuItem::Draw(context);
    // The stars wait for their panel, as PlaceStars gives them no position before it is visible.
    if (missionPanel == nullptr || missionPanel->hidden || context.quadBatch == nullptr)
        return;
    for (const std::shared_ptr<MissionInfoIcon>& star : stars)
        star->Draw(*context.quadBatch);
}

} // namespace qrn
