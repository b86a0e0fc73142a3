// The map side of the encounter description: hover tracking, the rebuild triggers, the bubble's
// fade and placement, and the mark row's placement and drawing.
#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/Frame.h"
#include "Framework/Code/Common/UI/FrameMenuItem.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Hud/Menus/BriefingMap.h"
#include "Game/Hud/Menus/EncounterDescriptionPanel.h"
#include "Game/Hud/Menus/MissionInfoIcon.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"

namespace qrn {
namespace {

// How far from a node the pointer still picks it, and how near the ship must be to its node for
// the bubble to show, in map units.
constexpr float kHoverPickDistance = 100.0f;
constexpr float kShipNearNode = 75.0f;
// Screen units the map may shift under the pointer between two frames and still count as still.
constexpr float kStillMapShift = 1.0f;
// The hover timer falls below this once nothing is hovered: the bubble goes back to the ship.
constexpr float kReturnDelay = -1.0f;
// The right-adjusted row's inset from the panel's right edge.
constexpr float kRightInset = 40.0f;

fpRect VisibleArea()
{
    const ScreenView* view = FindScreenView(0);
    if (view != nullptr && view->visibleArea.width > 0.0f)
        return view->visibleArea;
    return fpRect(0.0f, 0.0f, 1920.0f, 1080.0f);
}

} // namespace

void EncounterDescriptionPanel::HandlePointer(const UserInput& input)
{
    const MenuDefinition& menus = menuSettings_.Get();
    if (container == nullptr || map == nullptr || !menus.SpaceMapMouseControl || map->TourRunning())
        return;
    const fpVector2 pointer(input.pointerX, input.pointerY);
    if (input.deviceKind != DeviceKind::MouseAndKeyboard) {
        pointerMoved = false;
        hoveredNode = -1;
        lastPointer = pointer;
        return;
    }
    if (pointer.x != lastPointer.x || pointer.y != lastPointer.y) {
        // The first position ever seen is no move.
        if (lastPointer.x != 0.0f || lastPointer.y != 0.0f)
            pointerMoved = true;
        lastPointer = pointer;
    }
    // Where the map point under the pointer at the last call lies now, against where the pointer
    // was then: a camera easing after the ship shifts it.
    const bool mapShifted =
        pointerOnMapKnown &&
        (map->CameraView().TransformPoint(lastPointerOnMap) - lastPointerOnScreen).Length() > kStillMapShift;
    lastPointerOnMap = map->CameraInverseView().TransformPoint(pointer);
    lastPointerOnScreen = pointer;
    pointerOnMapKnown = true;
    // A following camera goes on easing after the ship once it has stopped: until the map stands
    // still a pick would name a node about to slide from under the pointer, and a resting pointer
    // would keep it. The move waits for the map to settle, as it waits for the ship.
    if ((!map->CameraDetached() && (map->ShipMoving() || mapShifted)) || map->CameraMotion() == 1) {
        hoveredNode = -1;
        return;
    }
    if (!pointerMoved)
        return;
    const fpVector2 point = map->CameraInverseView().TransformPoint(pointer);
    const int32_t found = map->FindNodeAt(point, kHoverPickDistance);
    if (found != hoveredNode) {
        hoveredNode = found;
        hoverTimer = std::max(hoverTimer, -kHoverDelay);
    }
    pointerMoved = false;
}

bool EncounterDescriptionPanel::RebuildDue() const
{
    const int32_t shipNode = session != nullptr && session->persistent ? session->persistent->CurrentNode : -1;
    if (shipNode != currentNode)
        return true;
    if (hoveredNode == -1)
        return describedNode != currentNode && hoverTimer < kReturnDelay;
    return hoveredNode != describedNode && hoverTimer > kHoverDelay;
}

void EncounterDescriptionPanel::Update(float dt)
{
    if (map != nullptr && bar != nullptr && bar->entries.size() > 1) {
        const bool holdAccept = map->HoldInteraction();
        const bool holdBack = map->TourRunning();
        if (bar->entries[1].disabled != holdAccept || bar->entries[0].disabled != holdBack) {
            bar->entries[1].disabled = holdAccept;
            bar->entries[0].disabled = holdBack;
            bar->dirty = true;
        }
    }
    if (hoveredNode == -1)
        hoverTimer = std::min(hoverTimer - dt, 0.0f);
    else
        hoverTimer += dt;
    if ((!BubbleMode() || appearTimer == 0.0f) && RebuildDue())
        Rebuild(nullptr);
    if (BubbleMode())
        UpdateBubble(dt);
    PlaceIcons();
    for (Icon& entry : icons)
        entry.icon->Update(dt);
}

void EncounterDescriptionPanel::UpdateBubble(float dt)
{
    const SpaceMapNode* node = session != nullptr ? session->spaceMap.FindNodeById(describedNode) : nullptr;
    const bool untitled = headerLabel != nullptr && headerLabel->BuildText().empty();
    if (node == nullptr || untitled) {
        container->hidden = true;
        appearTimer = 0.0f;
        return;
    }
    const int32_t shipNode = session->persistent ? session->persistent->CurrentNode : -1;
    const fpVector2 ship = map->ShipPosition();
    const float dx = ship.x - node->position.x;
    const float dy = ship.y - node->position.y;
    const bool shipThere = describedNode == shipNode && dx * dx + dy * dy <= kShipNearNode * kShipNearNode;
    const bool wanted = !map->IsBusy() && ((hoveredNode == describedNode && hoverTimer > kHoverDelay) ||
                                           (hoverTimer < kHoverDelay && shipThere));
    const std::string animation = container->GetAnimationName();
    if (wanted) {
        if (appearTimer == 0.0f || (animation == "outro" && !container->segmentPlaying))
            container->PlaySegment(false, "intro");
        else if (appearTimer >= kAppearTime && !container->segmentPlaying && animation != "idle")
            container->PlaySegment(true, "idle");
        appearTimer = std::min(appearTimer + dt, kAppearTime);
    } else if (map->CameraMotion() == 1) {
        appearTimer = 0.0f;
    } else {
        if (appearTimer >= kAppearTime)
            container->PlaySegment(false, "outro");
        appearTimer = std::max(appearTimer - dt, 0.0f);
    }
    if ((container->sprite && appearTimer > 0.0f) || appearTimer > 0.1f)
        container->hidden = false;
    else if (appearTimer < 0.1f)
        container->hidden = true;
    if (container->sprite)
        container->sprite.sprite->SetAlpha(appearTimer / kAppearTime);
    PlaceBubble();
}

void EncounterDescriptionPanel::PlaceBubble()
{
    const SpaceMapNode* node = session->spaceMap.FindNodeById(describedNode);
    // Next to the node as it is drawn.
    const fpVector2 screen = map->NodeOnScreen(*node);
    float x = screen.x;
    float y = screen.y;
    const fpRect& own = container->screenRect;
    if (frameBorder == nullptr) {
        container->PlaceOnScreen(fpRect(x + kBubbleGap, y + kBubbleGap, own.width, own.height));
        return;
    }
    const MenuDefinition& menus = menuSettings_.Get();
    const bool locked = menus.SpaceMapBriefingLockedPosition;
    const float w = frameBorder->screenRect.width;
    const float h = frameBorder->screenRect.height;
    const fpRect visible = VisibleArea();
    const bool cameraStopped = cameraWasMoving && map->CameraMotion() == 0;
    float bx = 0.0f;
    float by = 0.0f;
    if ((hoverMode || cameraStopped) && !locked) {
        const bool preferLeft = (preferredCorner & 1) != 0;
        const bool preferAbove = (preferredCorner & 2) != 0;
        bool left = preferLeft;
        if (!preferLeft)
            left = x + w + kBubbleGap > visible.x + visible.width;
        else
            left = x - kBubbleGap - w >= visible.x;
        bool above = preferAbove;
        if (!preferAbove)
            above = y + h + kBubbleGap > visible.y + visible.height - bottomMargin;
        else
            above = y - kBubbleGap - h >= visible.y + topMargin;
        usedCorner = static_cast<uint8_t>((left ? 1 : 0) | (above ? 2 : 0));
        if (auto* frame = dynamic_cast<FrameMenuItem*>(frameBorder); frame != nullptr && frame->frame)
            frame->frame->SetCorners(usedCorner == 0, usedCorner == 1, usedCorner == 2, usedCorner == 3);
    }
    bx = (usedCorner & 1) != 0 ? x - kBubbleGap - w : x + kBubbleGap;
    by = (usedCorner & 2) != 0 ? y - kBubbleGap - h : y + kBubbleGap;
    if (!map->CameraDetached() && describedNode == currentNode && !locked)
        by = std::clamp(by, visible.y, std::max(visible.y, visible.y + visible.height - h));
    hoverMode = false;
    cameraWasMoving = map->CameraMotion() != 0;
    // The frame's top-left corner goes to the chosen place.
    const float offsetX = frameBorder->screenRect.x - own.x;
    const float offsetY = frameBorder->screenRect.y - own.y;
    container->PlaceOnScreen(fpRect(bx - offsetX, by - offsetY, own.width, own.height));
}

void EncounterDescriptionPanel::PlaceIcons()
{
    if (iconPanel == nullptr || icons.empty())
        return;
    const float alpha = container != nullptr && container->sprite ? appearTimer / kAppearTime : 1.0f;
    if (container != nullptr && alpha <= 0.0f)
        return;
    const MenuDefinition& menus = menuSettings_.Get();
    const fpRect& panel = iconPanel->screenRect;
    const float centreY = panel.y + panel.height * 0.5f;
    float rowWidth = 0.0f;
    for (const Icon& entry : icons)
        rowWidth = std::max(rowWidth, entry.x);
    const float start = std::round(panel.x + (panel.width - rowWidth) * 0.5f);
    for (Icon& entry : icons) {
        const float x = menus.RightAdjustMissionIcons ? panel.x + panel.width - entry.x - kRightInset : start + entry.x;
        entry.icon->SetPosition(fpVector2(x, std::round(centreY)));
        entry.icon->SetAlpha(container != nullptr ? alpha : 1.0f);
    }
}

void EncounterDescriptionPanel::Draw(RenderContext& context)
{
    const bool bubble = HasBubbleParts();
    if (bubble && !container->hidden)
        container->Draw(context);
    if ((container == nullptr || !container->hidden) && context.quadBatch != nullptr)
        for (Icon& entry : icons)
            entry.icon->Draw(*context.quadBatch);
    if (bubble)
        bar->Draw(context);
}

} // namespace qrn
