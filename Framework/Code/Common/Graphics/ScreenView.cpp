#include "Framework/Code/Common/Graphics/ScreenView.h"

#include <GL/glew.h>

#include <algorithm>

namespace qrn {

std::vector<ScreenView>& GetScreenViews()
{
    static std::vector<ScreenView> views;
    return views;
}

void InitScreenViews()
{
    std::vector<ScreenView>& views = GetScreenViews();
    views.clear();
    views.emplace_back();
    ScreenView::UpdateScale(views.back());
}

void ScreenView::Bind(const ScreenView& view)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(view.viewX, view.windowHeight - view.viewY - view.viewH, view.viewW, view.viewH);
}

void ScreenView::UpdateScale(ScreenView& view)
{
    const float w = static_cast<float>(std::max(1, view.viewW));
    const float h = static_cast<float>(std::max(1, view.viewH));
    // The whole virtual height stays visible; wider windows show more to the sides.
    view.scale = h / view.virtualHeight;
    const float visibleW = w / view.scale;
    view.visibleRect = fpRect{(view.virtualWidth - visibleW) * 0.5f, 0.0f, visibleW, view.virtualHeight};
}

} // namespace qrn
