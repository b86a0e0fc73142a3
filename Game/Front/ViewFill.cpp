/*
 * Looks up a screen view by index and answers with its visible area or centre, or paints that area
 * in one colour. A view that does not exist yields a default rectangle or no drawing.
 */
#include "Game/Front/ViewFill.h"

#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {

fpRect ViewVisibleArea(int32_t viewIndex)
{
    const ScreenView* view = FindScreenView(viewIndex);
    return view != nullptr ? view->visibleArea : fpRect();
}

fpVector2 FirstViewCentre()
{
    const fpRect area = ViewVisibleArea(0);
    // An area at x 100 with width 800 has its centre at x 500.
    return fpVector2(area.x + area.width * 0.5f, area.y + area.height * 0.5f);
}

void FillViewArea(const RenderContext& context, PackedColor color)
{
    const ScreenView* view = FindScreenView(context.viewIndex);
    if (context.primitiveBatch == nullptr || view == nullptr)
        return;
    PrimitiveBatch& batch = *context.primitiveBatch;
    // The identity matrix leaves the rectangle's coordinates unchanged. The rectangle must be
    // added between Begin and Flush, and the flush draws the fill before whatever the caller adds
    // next.
    batch.Begin(ToNumber(BlendMode::Premultiplied), Matrix4::Identity());
    batch.AddFilledRect(view->visibleArea, color);
    batch.Flush();
}

} // namespace qrn
