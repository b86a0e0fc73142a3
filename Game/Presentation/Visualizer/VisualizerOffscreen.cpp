// The offscreen maps of a frame. Until lights and fog are drawn into them, the light map is
// cleared to no light and no fog, and the depth map to the nearest depth, which occludes nothing.
#include <GL/glew.h>

#include "Framework/Code/Common/Graphics/GLEntryPoints.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Game/Presentation/Visualizer/Visualizer.h"

namespace qrn {

namespace {

// Clears the target's colour to transparent black and puts the caller's framebuffer back.
void ClearTarget(const RenderTarget* target)
{
    if (target == nullptr || target->framebuffer == 0 || !GLEntryPointsLoaded())
        return;
    GLint previousFramebuffer = 0;
    GLint previousViewport[4] = {0, 0, 0, 0};
    GLfloat previousClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, previousViewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previousClear);
    target->Bind(true);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    glClearColor(previousClear[0], previousClear[1], previousClear[2], previousClear[3]);
}

} // namespace

void Visualizer::RenderLightMap(RenderContext&)
{
    ClearTarget(lightTarget);
}

void Visualizer::RenderDepthMap(RenderContext&)
{
    if (IsAOActive())
        ClearTarget(depthTarget.get());
}

void Visualizer::CollectLightLayer(const fpRect& drawRect, const TileLayerVisual& layer)
{
    (void)drawRect;
    (void)layer;
}

void Visualizer::DrawEffectLabel(const ParticleEffect& part, bool light)
{
    (void)part;
    (void)light;
}

} // namespace qrn
