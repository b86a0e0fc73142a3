/*
 * Sizes the error state by the first screen view; with no views the rectangle stays as
 * default-constructed. The components argument is not used.
 */
#include "Framework/Code/Common/Engine/ErrorState.h"

#include "Framework/Code/Common/Graphics/ScreenView.h"

namespace qrn {

std::unique_ptr<StateSurface> CreateErrorState(const StateSwitchCallback& callback, SystemComponents*)
{
    fpRect rect;
    const std::vector<ScreenView>& views = GetScreenViews();
    if (!views.empty()) {
        rect.width = views.front().virtualWidth;
        rect.height = views.front().virtualHeight;
    }
    return std::make_unique<ErrorState>(callback, rect);
}

} // namespace qrn
