/*
 * Creates, binds and deletes off-screen framebuffers that draw into a dynamic texture, using
 * either the ARB or the EXT entry points. The choice is made once and shared by every call here,
 * so a framebuffer is created, bound and deleted through the same set. Create leaves the window's
 * framebuffer bound, and callers go back to it after Bind with BindFramebuffer(0).
 */
#include "Framework/Code/Common/Graphics/RenderTarget.h"

#include <GL/glew.h>

#include <boost/format.hpp>

#include "Framework/Code/Common/Graphics/GLEntryPoints.h"
#include "Framework/Code/Common/Services/LogHandler.h"

namespace qrn {

namespace {

// The cached choice of entry points; useExt means nothing until decided is set.
struct FramebufferEntryPoints
{
    bool decided = false;
    bool useExt = false;
};

FramebufferEntryPoints& EntryPoints()
{
    static FramebufferEntryPoints entryPoints;
    return entryPoints;
}

} // namespace

// The answer is kept for the rest of the run, so the first call must come after GLEW is
// initialised; before that its extension flags are unset and EXT would be chosen for good.
bool FramebufferUsesExt()
{
    FramebufferEntryPoints& e = EntryPoints();
    if (!e.decided) {
        e.useExt = !(GLEW_ARB_framebuffer_object && glewIsSupported("GL_ARB_framebuffer_object"));
        e.decided = true;
    }
    return e.useExt;
}

void BindFramebuffer(uint32_t framebuffer)
{
    if (FramebufferUsesExt())
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    else
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

// Returns a target even when the framebuffer is incomplete, so a caller who needs to know must
// read status.
std::unique_ptr<RenderTarget> RenderTarget::Create(int32_t format, const TextureSampling& sampling, int32_t width,
                                                   int32_t height, TexelOrder order)
{
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<RenderTarget> target(new RenderTarget());
    target->texture = DynamicTexture::Create(format, iVector2(width, height), sampling, nullptr, order);
    // Without GL the target has its texture object but framebuffer 0 and status 0. This return
    // also comes before FramebufferUsesExt, so the choice is not made too early.
    if (!GLEntryPointsLoaded())
        return target;
    if (FramebufferUsesExt()) {
        glGenFramebuffersEXT(1, &target->framebuffer);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target->texture->glName,
                                  0);
        target->status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    } else {
        glGenFramebuffers(1, &target->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->texture->glName, 0);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        // The draw buffer is part of the bound framebuffer's own state, so setting it once here is
        // enough.
        glDrawBuffers(1, &drawBuffer);
        target->status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // An incomplete framebuffer draws nothing; say why once, where it was made.
    if (target->status != GL_FRAMEBUFFER_COMPLETE)
        LogLine(LogCategory::Graphics, LogHandler::LevelError,
                (boost::format("Render target %1%x%2% (format %3%) is incomplete: status 0x%4$x") % width % height %
                 format % target->status)
                    .str());
    return target;
}

// The framebuffer goes first; the texture reference is released after this body, when the members
// are destroyed. A framebuffer of 0 was never generated, so there is nothing to delete.
RenderTarget::~RenderTarget()
{
    if (framebuffer != 0 && GLEntryPointsLoaded()) {
        if (FramebufferUsesExt())
            glDeleteFramebuffersEXT(1, &framebuffer);
        else
            glDeleteFramebuffers(1, &framebuffer);
    }
}

// Without setViewport the current viewport stays, whatever size it was set for.
void RenderTarget::Bind(bool setViewport) const
{
    BindFramebuffer(framebuffer);
    if (setViewport) {
        const iVector2 size = GetSize();
        glViewport(0, 0, size.x, size.y);
    }
}

// The texture keeps its size as floats; the cast drops any fraction.
iVector2 RenderTarget::GetSize() const
{
    return iVector2(static_cast<int32_t>(texture->width), static_cast<int32_t>(texture->height));
}

fpRect RenderTarget::GetRect() const
{
    return fpRect{0.0f, 0.0f, texture->width, texture->height};
}

Texture RenderTarget::GetTexture() const
{
    return Texture::FromPhysical(texture);
}

} // namespace qrn
