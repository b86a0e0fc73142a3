#pragma once

#include <cstdint>
#include <memory>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

namespace qrn {

struct Texture;

// Binds a framebuffer (0: the window's) with the entry points chosen at the first use:
// those of GL_ARB_framebuffer_object when the driver has them, else the EXT ones.
void BindFramebuffer(uint32_t framebuffer);
// Whether the EXT entry points are in use; decides on the first call.
bool FramebufferUsesExt();

// An off-screen colour buffer: a dynamic texture attached to a framebuffer object.
class RenderTarget
{
public:
    // Format is a DynamicTexture pixel-format code (0: four 8-bit channels), order the texels'
    // layout for that format. An incomplete framebuffer is logged once at creation.
    static std::unique_ptr<RenderTarget> Create(int32_t format, const TextureSampling& sampling, int32_t width,
                                                int32_t height, TexelOrder order = TexelOrder::RedFirst);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void Bind(bool setViewport) const;
    iVector2 GetSize() const;
    fpRect GetRect() const;
    // A handle on the whole texture, to draw with the batches once the target is unbound.
    Texture GetTexture() const;

    std::shared_ptr<DynamicTexture> texture;
    uint32_t framebuffer = 0;
    // GL's completeness status read at creation.
    uint32_t status = 0;

private:
    RenderTarget() = default;
};

} // namespace qrn
