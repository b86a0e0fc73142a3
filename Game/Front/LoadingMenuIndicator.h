#pragma once
// The loading menu as the menus' loading indicator: the first showing requests its spinner, a
// later one restarts the fade-in of the same menu.
#include <memory>

#include "Game/Hud/Menus/LoadingIndicator.h"

namespace qrn {

class LoadingMenu;
class SystemComponents;

class LoadingMenuIndicator : public LoadingIndicator
{
public:
    explicit LoadingMenuIndicator(std::shared_ptr<LoadingMenu> menu);
    ~LoadingMenuIndicator() override;

    void Show() override;
    void Close() override;
    void Update(float step) override;
    void Draw(RenderContext& context) override;
    bool IsShowing() const override;

    LoadingMenu& GetMenu() const { return *menu_; }

private:
    std::shared_ptr<LoadingMenu> menu_;
    bool initialized_ = false;
};

// Indicators over the components' asset handler and font set; the components outlive them.
LoadingIndicatorFactory MakeLoadingIndicatorFactory(const SystemComponents& components);

} // namespace qrn
