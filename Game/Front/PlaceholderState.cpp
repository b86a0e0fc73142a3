#include "Game/Front/PlaceholderState.h"

#include <GL/glew.h>

namespace qrn {

void PlaceholderState::Draw(RenderContext&)
{
    glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], kClearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT);
}

std::unique_ptr<StateSurface> CreatePlaceholderState(const StateSwitchCallback& callback, SystemComponents*)
{
    return std::make_unique<PlaceholderState>(callback);
}

} // namespace qrn
