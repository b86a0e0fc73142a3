/*
 * A minimal front-end screen: it draws a black view and turns two actions into requests sent
 * through the stored callback, one for the saved game and one to quit.
 */
#include "Game/Front/FrontEndStandIn.h"

#include "Game/Front/GameStates.h"
#include "Game/Front/ViewFill.h"

namespace qrn {

FrontEndStandIn::FrontEndStandIn(StateSwitchCallback callback) : callback_(std::move(callback)) {}

std::unique_ptr<StateSurface> FrontEndStandIn::Create(const StateSwitchCallback& callback, SystemComponents*)
{
    return std::make_unique<FrontEndStandIn>(callback);
}

bool FrontEndStandIn::HandleInput(UserInput& input)
{
    // Accept is tested first, so if both are pressed the cancel press is not consumed in this
    // call.
    if (input.ConsumePressed(kAcceptAction)) {
        RequestSavedGame(callback_);
        return true;
    }
    if (input.ConsumePressed(kCancelAction)) {
        RequestQuit(callback_);
        return true;
    }
    return false;
}

void FrontEndStandIn::Draw(RenderContext& context)
{
    FillViewArea(context, kOpaqueBlack);
}

} // namespace qrn
