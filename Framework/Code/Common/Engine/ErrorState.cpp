#include "Framework/Code/Common/Engine/ErrorState.h"

#include "Framework/Code/Common/Graphics/ScreenView.h"

namespace qrn {

std::unique_ptr<StateSurface> CreateErrorState(const StateSwitchCallback& callback, SystemComponents*)
{
    auto state = std::make_unique<ErrorState>(callback);
    iRect rect;
    const std::vector<ScreenView>& views = GetScreenViews();
    if (!views.empty()) {
        rect.width = static_cast<int32_t>(views.front().virtualWidth);
        rect.height = static_cast<int32_t>(views.front().virtualHeight);
    }
    state->SetRect(rect);
    return state;
}

} // namespace qrn
