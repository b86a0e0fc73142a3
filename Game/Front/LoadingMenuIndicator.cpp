#include "Game/Front/LoadingMenuIndicator.h"

#include <string>

#include "Game/Front/LoadingMenu.h"

namespace qrn {

LoadingMenuIndicator::LoadingMenuIndicator(std::shared_ptr<LoadingMenu> menu) : menu_(std::move(menu)) {}

LoadingMenuIndicator::~LoadingMenuIndicator() = default;

void LoadingMenuIndicator::Show()
{
    if (!initialized_) {
        initialized_ = true;
        menu_->Initialize();
        return;
    }
    menu_->SetText(std::string());
}

void LoadingMenuIndicator::Close()
{
    menu_->Close();
}

void LoadingMenuIndicator::Update(float step)
{
    menu_->Update(step);
}

void LoadingMenuIndicator::Draw(RenderContext& context)
{
    menu_->Draw(context);
}

bool LoadingMenuIndicator::IsShowing() const
{
    return !menu_->HasClosed();
}

LoadingIndicatorFactory MakeLoadingIndicatorFactory(const SystemComponents& components)
{
    const SystemComponents* source = &components;
    return [source] { return std::make_unique<LoadingMenuIndicator>(CreateLoadingMenu(*source)); };
}

} // namespace qrn
