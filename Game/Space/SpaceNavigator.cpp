/*
 * Turns map input into journeys of the player's ship and steps the camera tour. HandleInput picks
 * a node, TravelTo asks the path finder for a route and stores it on the ship, and StartTravel
 * sets the ship moving or falls back to the interaction callback. Update shifts the ship during a
 * territory change and walks through the tour points, writing the camera move that the simulator's
 * camera step carries out. Ship, tour points and camera move are shared through SpaceWorld, the
 * current node through the campaign.
 */
#include "Game/Space/SpaceNavigator.h"

#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Space/SpaceMapController.h"
#include "Game/Space/SpacePathFinder.h"
#include "Game/Space/SpaceStatusPort.h"
#include "Game/Space/SpaceWorld.h"

namespace qrn {

namespace {

// 1 when the action was pressed or repeats this step; both are consumed.
float PushOf(UserInput& input, const char* action)
{
    // Both calls run before the test, since joining them with || would leave the repeat unconsumed
    // whenever the press was found.
    const bool pressed = input.ConsumePressed(action);
    const bool repeated = input.ConsumeRepeated(action);
    return pressed || repeated ? 1.0f : 0.0f;
}

} // namespace

SpaceNavigator::SpaceNavigator(SpaceWorld& world, std::shared_ptr<SpacePathFinder> pathFinder, Interaction interact)
    : world_(&world), pathFinder_(std::move(pathFinder)), interact_(std::move(interact))
{}

void SpaceNavigator::Interact(SpaceMapNode& node) const
{
    if (interact_)
        interact_(node);
}

bool SpaceNavigator::TravelTo(SpaceMapNode* node)
{
    SpaceActor* ship = world_->playerShip;
    if (node == nullptr || ship == nullptr)
        return false;
    Persistent& campaign = *world_->session->persistent;
    // CurrentNode is set to the destination on departure, not on arrival, so this compares with
    // the last chosen goal, while legStart below is where the search begins.
    if (node->id == campaign.CurrentNode) {
        Interact(*node);
        return true;
    }
    std::vector<SpaceMapNode*> route;
    // When the goal is already the ship's legStart no search is made; the route stays empty and
    // StartTravel interacts at once.
    if (node != ship->legStart) {
        float cost = 0.0f;
        if (!pathFinder_->FindPath(ship->legStart, node, route, cost))
            return false;
    }
    // Cleared before StartTravel, which takes a moving ship as a reason to interact instead of
    // setting off.
    ship->moving = false;
    ship->path = std::move(route);
    campaign.CurrentNode = node->id;
    world_->cameraDetached = false;
    world_->session->soundRequests.push_back(
        SoundRequest{mapped_const_string_ref::Intern("ship_move"), 0.0f, 0.0f, 1.0f, 1.0f, true});
    StartTravel(*node);
    return true;
}

void SpaceNavigator::StartTravel(SpaceMapNode& node)
{
    SpaceActor* ship = world_->playerShip;
    if (ship == nullptr)
        return;
    if (ship->path.empty() || ship->moving) {
        Interact(node);
        return;
    }
    ship->moving = true;
    world_->holdInteraction = false;
}

void SpaceNavigator::ClearShipPath()
{
    if (world_->playerShip != nullptr)
        world_->playerShip->path.clear();
    world_->cameraDetached = false;
}

SpaceMapNode* SpaceNavigator::FindNeighbourInDirection(const fpVector2& push) const
{
    SpaceMapState& map = world_->session->spaceMap;
    const SpaceMapNode* current = map.FindNodeById(world_->session->persistent->CurrentNode);
    if (current == nullptr || push.IsZero())
        return nullptr;
    SpaceMapNode* best = nullptr;
    float bestDot = kMinDirectionDot;
    // With a push of (1, 0), a neighbour 60 degrees off scores 0.5 and can be chosen, while one 80
    // degrees off scores 0.17 and stays below the limit.
    for (const SpaceMapEdge& edge : map.GetEdges()) {
        if (edge.first != current->id && edge.second != current->id)
            continue;
        SpaceMapNode* neighbour = map.FindNodeById(edge.first == current->id ? edge.second : edge.first);
        // An edge with both ends on the current node yields that node itself, which has no
        // direction and is passed over.
        if (neighbour == nullptr || neighbour == current || !neighbour->reachable)
            continue;
        if (current->blocking && neighbour->blocking)
            continue;
        const float dot = fpVector2::Direction(current->position, neighbour->position).Dot(push);
        if (dot >= bestDot) {
            bestDot = dot;
            best = neighbour;
        }
    }
    return best;
}

float SpaceNavigator::TransitionEasing(int32_t state, float timer, float duration)
{
    if (state == 0)
        return 1.0f;
    // The timer counts down, so x runs from 1 to 0 in both states; a duration of zero gives 0
    // instead of a division by zero.
    const float x = duration > 0.0f ? Clamp01(timer / duration) : 0.0f;
    return EvaluateEasing(state == 1 ? EasingType::Cubic : EasingType::InvCubic, x);
}

void SpaceNavigator::Update(float dt)
{
    if (SpaceActor* ship = world_->playerShip) {
        // Reset on every update so that no offset remains once the transition is over.
        ship->visualOffset = fpVector2();
        if (world_->transitionState != 0 && ship->legStart != nullptr) {
            const float eased =
                TransitionEasing(world_->transitionState, world_->transitionTimer, world_->transitionDuration);
            const fpVector2 away = pathFinder_->GetController().GetExitDirection(ship->legStart);
            // Only the drawn offset changes, not the position: at an eased share of 0.5 the ship
            // appears 375 units off its node, at 1 exactly on it.
            ship->visualOffset = away * (-kTransitionDistance * (1.0f - eased));
        }
    }

    tourTimer += dt;
    // Holds back the tour and the release of holdInteraction alike until 0.75 seconds have passed
    // since the timer was last reset.
    if (tourTimer <= kTourWaitSeconds)
        return;
    SpaceGameState& move = world_->cameraMove;
    if (!world_->tourPoints.empty() && !move.active)
        StartTourMove();
    if (move.active && move.holdTime > kTourWaitSeconds)
        NextTourPoint();
    // Without a tour, the hold on interaction ends here. If a conversation has just finished, the
    // timer restarts and the flag below turns false, so the hold is lifted one further wait later.
    if (world_->tourPoints.empty() && world_->holdInteraction) {
        const bool talking = world_->session->conversationActive;
        if (waitingForConversation && !talking)
            tourTimer = 0.0f;
        else if (!talking)
            world_->holdInteraction = false;
        waitingForConversation = talking;
    }
}

void SpaceNavigator::StartTourMove()
{
    SpaceGameState& move = world_->cameraMove;
    move.active = true;
    move.started = false;
    move.targetPoint = world_->tourPoints.back();
    move.elapsed = 0.0f;
    // Left at zero because the distance isn't known yet; SpaceSimulator::UpdateCamera derives the
    // duration from the speed when it starts the move.
    move.duration = 0.0f;
    move.speed = kTourSpeed;
    move.holdTime = 0.0f;
    move.easing = EasingType::SmoothStep;
}

void SpaceNavigator::NextTourPoint()
{
    if (world_->tourPoints.empty())
        return;
    const bool talking = world_->session->conversationActive;
    // The first call after a conversation only restarts the wait; a later call moves on.
    if (waitingForConversation && !talking) {
        tourTimer = 0.0f;
        waitingForConversation = false;
        return;
    }
    waitingForConversation = talking;
    if (talking)
        return;
    // The last entry is the place just visited, as StartTourMove flies to the back of the list
    // without removing it.
    world_->tourPoints.pop_back();
    if (!world_->tourPoints.empty())
        StartTourMove();
    else
        world_->cameraMove.active = false;
}

void SpaceNavigator::CancelTour()
{
    world_->cameraDetached = false;
    world_->cameraMove.active = false;
    world_->tourPoints.clear();
    tourTimer = 0.0f;
}

bool SpaceNavigator::HandleTourSkip(UserInput& input)
{
    bool pressed = false;
    // ConsumePressed stands first so that all four actions are consumed even after one was found.
    for (const char* action : {"skip", "cancel", "cancel_or_pause", "menu_cancel"})
        pressed = input.ConsumePressed(action) || pressed;
    if (!pressed)
        return false;
    SpaceGameState& move = world_->cameraMove;
    // Dividing both values keeps their ratio, so the camera doesn't jump: 1 of 4 seconds becomes
    // 0.2 of 0.8, and the remaining 3 seconds shrink to 0.6.
    if (move.elapsed < move.duration) {
        move.elapsed /= kTourSkipFactor;
        move.duration /= kTourSkipFactor;
    } else if (move.holdTime < kTourWaitSeconds) {
        // Update needs a hold above this value, which the next camera step reaches by adding its
        // dt.
        move.holdTime = kTourWaitSeconds;
    }
    return true;
}

bool SpaceNavigator::HandleInput(UserInput& input)
{
    SpaceActor* ship = world_->playerShip;
    if (ship == nullptr || ship->moving || world_->transitionState != 0)
        return false;
    if (!world_->tourPoints.empty())
        return HandleTourSkip(input);
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    SpaceMapState& map = world_->session->spaceMap;
    if (menu != nullptr && menu->SpaceMapMouseControl && input.tapped) {
        const fpVector2 point = world_->camera.inverseView.TransformPoint(fpVector2(input.pointerX, input.pointerY));
        if (menu->TapPingEffect && status != nullptr)
            status->SpawnEffect("mouse_click_roam", point);
        // A click that hits no node passes null, which TravelTo refuses, but CancelTour still lets
        // the camera follow the ship again.
        TravelTo(world_->FindNodeAt(point, kClickDistance));
        CancelTour();
    } else if (input.ConsumePressed("activate")) {
        TravelTo(map.FindNodeById(world_->session->persistent->CurrentNode));
        CancelTour();
    } else {
        // Opposite keys cancel each other, and y grows downwards, so right and up together give
        // (1, -1).
        const fpVector2 push(PushOf(input, "move_right") - PushOf(input, "move_left"),
                             PushOf(input, "move_down") - PushOf(input, "move_up"));
        if (!push.IsZero()) {
            CancelTour();
            TravelTo(FindNeighbourInDirection(push));
        } else if ((ship->position - ship->legPoint).Length() < kStraightenDistance) {
            // Keeps the side the ship faces and drops the tilt; a heading with x of 0 turns right.
            ship->heading = fpVector2(ship->heading.x < 0.0f ? -1.0f : 1.0f, 0.0f);
        }
        if (input.ConsumePressed("cancel"))
            CancelTour();
    }
    return true;
}

} // namespace qrn
