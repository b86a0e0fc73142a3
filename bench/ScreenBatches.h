#pragma once
// The first screen view over a window of the given size showing a virtual screen, and the shared
// quad and primitive batches projected onto it, as the frame loop hands them to a state. Needs a
// current GL context.
#include <cstdint>
#include <memory>

#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn::bench {

struct ScreenBatches
{
    ScreenBatches(int width, int height, float virtualWidth, float virtualHeight, std::uint32_t quadCapacity)
    {
        InitScreenViews();
        ScreenView& view = GetScreenViews()[0];
        view.windowWidth = view.width = width;
        view.windowHeight = view.height = height;
        view.virtualWidth = virtualWidth;
        view.virtualHeight = virtualHeight;
        view.scaleMode = 1;
        ScreenView::UpdateScale(view);
        quads = std::make_unique<QuadBatch>(quadCapacity);
        primitives = std::make_unique<PrimitiveBatch>();
        ViewProjection projection;
        ViewProjection::SetOrthographic(view.visibleArea, projection, Matrix4::Identity(), -kScreenDepthUnits,
                                        kScreenDepthUnits, true);
        quads->viewProjection = projection;
        primitives->viewProjection = projection;
        render.quadBatch = quads.get();
        render.primitiveBatch = primitives.get();
    }
    ~ScreenBatches()
    {
        quads.reset();
        primitives.reset();
        GetScreenViews().clear();
    }
    ScreenBatches(const ScreenBatches&) = delete;
    ScreenBatches& operator=(const ScreenBatches&) = delete;

    std::unique_ptr<QuadBatch> quads;
    std::unique_ptr<PrimitiveBatch> primitives;
    RenderContext render;
};

} // namespace qrn::bench
