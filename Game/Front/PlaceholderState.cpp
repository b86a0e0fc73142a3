#include "Game/Front/PlaceholderState.h"

#include <GL/glew.h>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/GLEntryPoints.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Input/UserInput.h"

namespace qrn {

bool PlaceholderState::HandleInput(UserInput& input)
{
    if (!input.ConsumePressed("menu_accept"))
        return false;
    accepted_ = !accepted_;
    return true;
}

void PlaceholderState::Draw(RenderContext& context)
{
    if (GLEntryPointsLoaded()) {
        glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], kClearColor[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (PrimitiveBatch* batch = context.primitiveBatch) {
        batch->Begin(ToNumber(BlendMode::Alpha), Matrix4::Identity());
        batch->AddFilledRect(kPanelRect, accepted_ ? kAcceptedPanelColor : kPanelColor);
        batch->AddFilledCircle(kCircle, kCircleColor);
        batch->Flush();
    }
}

std::unique_ptr<StateSurface> CreatePlaceholderState(const StateSwitchCallback& callback, SystemComponents*)
{
    return std::make_unique<PlaceholderState>(callback);
}

} // namespace qrn
