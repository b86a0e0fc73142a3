#pragma once
// A menu whose buttons are made at run time from its layout's "button_big" sprite and kept
// stacked vertically, centred in the menu's free space.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class DynamicMenu : public Menu
{
public:
    DynamicMenu(MenuComponents* components, std::string_view layoutName, std::string_view rootSpriteName);
    ~DynamicMenu() override;

    void Update(const FrameParams& params) override;
    // Relayout in every pass; the layout to the view and the items only in the menu's own view's.
    void Draw(RenderContext& context) override;
    // Stacks the buttons in the free space; runs every update and draw.
    virtual void Relayout();

    // A new button showing the key, appended to the stack and to the children.
    std::shared_ptr<CompoundButton> AddButton(const std::string& textKey, std::function<void()> onActivate);
    // The rectangle the stack is centred in.
    fpRect GetStackBounds() const;

    std::vector<std::shared_ptr<CompoundButton>> buttons; // in order of addition
    int32_t buttonSpacing = 0;
    float verticalOffset = 0.0f;
};

} // namespace qrn
