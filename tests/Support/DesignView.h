#pragma once
// One screen view of 1920 x 1080 design units, showing all of them, for the life of the object; the
// views that were there before come back after.
#include <vector>

#include "Framework/Code/Common/Graphics/ScreenView.h"

namespace qrn::test {

class DesignViewScope
{
public:
    DesignViewScope() : saved_(GetScreenViews())
    {
        ScreenView view;
        view.visibleArea = fpRect(0.0f, 0.0f, 1920.0f, 1080.0f);
        view.virtualWidth = 1920.0f;
        view.virtualHeight = 1080.0f;
        GetScreenViews().assign(1, view);
    }
    ~DesignViewScope() { GetScreenViews() = saved_; }
    DesignViewScope(const DesignViewScope&) = delete;
    DesignViewScope& operator=(const DesignViewScope&) = delete;

private:
    std::vector<ScreenView> saved_;
};

} // namespace qrn::test
