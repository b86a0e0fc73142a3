/*
 * Moves the battle camera along the move of the first unfinished sequence step, one frame per
 * call. The first call for a move fixes its start view and duration; later calls advance its clock
 * and write the interpolated view to the controller. Progress is stored in the move itself, so
 * nothing is kept here between calls.
 */
#include "Game/Battle/CameraMovePlayer.h"

#include <algorithm>

#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequencePorts.h"
#include "Game/Battle/SequenceQueue.h"

namespace qrn {
namespace {

// An introduction whose units are all gone or standing free has nothing to show.
bool HasNothingToIntroduce(const SequenceWorldPort& world, const Sequence& step)
{
    const auto* intro = dynamic_cast<const SequenceEnemyIntro*>(&step);
    if (intro == nullptr)
        return false;
    // An introduction with an empty unit list also counts as having nothing to show, since all_of
    // is true for an empty range.
    return std::all_of(intro->units.begin(), intro->units.end(),
                       [&](Entity::ID id) { return !world.HasEntity(id) || world.IsEntityTileFree(id); });
}

void StartMove(SequenceWorldPort& world, const CameraControllerPort& controller, Sequence& step, CameraMove& move)
{
    move.started = true;
    // Zeroing speed and duration leads into the last branch below, which pins the target to the
    // current view so the camera stays still.
    if (HasNothingToIntroduce(world, step)) {
        step.done = true;
        move.speed = 0.0f;
        move.duration = 0.0f;
    }
    move.from = controller.GetPosition();
    move.fromZoom = controller.GetZoom();
    // A target zoom of exactly 1 selects the controller's standing zoom instead.
    if (move.toZoom == 1.0f)
        move.toZoom = controller.GetStandingZoom();
    move.elapsed = 0.0f;
    move.linger = 0.0f;
    // A positive speed overrides any stored duration: a distance of 300 at speed 100 takes 3
    // seconds.
    if (move.speed > 0.0f) {
        move.duration = (move.to - move.from).Length() / move.speed;
    } else if (move.duration == 0.0f) {
        move.to = move.from;
        move.toZoom = move.fromZoom;
    }
}

} // namespace

CameraMove* PlayCameraMove(SequenceWorldPort& world, CameraControllerPort& controller, float dt)
{
    Sequence* step = FindFirstUnfinishedStep(world.GetSequenceQueue());
    CameraMove* move = step != nullptr ? step->GetCameraMove() : nullptr;
    if (move == nullptr)
        return nullptr;
    if (!move->started)
        StartMove(world, controller, *step, *move);
    // Lingering begins on the frame after the move ends, and overshoot is dropped. With a duration
    // of 1 and a dt of 0.4, elapsed goes 0.4, 0.8, 1.0, and the fourth call sets linger to 0.4.
    if (move->elapsed < move->duration)
        move->elapsed = std::min(move->elapsed + dt, move->duration);
    else
        move->linger += dt;

    fpVector2 position = move->from;
    float zoom = move->fromZoom;
    if (move->duration > 0.0f) {
        // A save may hold an easing byte no curve has; such a move runs linearly.
        const EasingType easing = IsDeclared(move->easing) ? move->easing : EasingType::Linear;
        // The duration test above keeps this division away from zero; a move without duration
        // writes its start view.
        const float eased = EvaluateEasing(easing, move->elapsed / move->duration);
        position = move->from + (move->to - move->from) * eased;
        zoom = move->fromZoom + (move->toZoom - move->fromZoom) * eased;
    }
    controller.SetView(position, zoom);
    return move;
}

} // namespace qrn
