/*
 * Adapts a LoadingMenu to the LoadingIndicator interface and logs when it is shown or starts
 * closing. Show has to come first, since it is what requests the spinner.
 */
#include "Game/Front/LoadingMenuIndicator.h"

#include <string>

#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Front/LoadingMenu.h"

namespace qrn {

namespace {

void LogIndicator(const char* what)
{
    LogLine(LogCategory::General, LogHandler::LevelInfo, std::string("Loading indicator ") + what);
}

} // namespace

LoadingMenuIndicator::LoadingMenuIndicator(std::shared_ptr<LoadingMenu> menu) : menu_(std::move(menu)) {}

LoadingMenuIndicator::~LoadingMenuIndicator() = default;

void LoadingMenuIndicator::Show()
{
    LogIndicator("shown");
    if (!initialized_) {
        // The first showing returns without SetText, because OnLoaded calls it once the sprite set
        // has arrived.
        initialized_ = true;
        menu_->Initialize();
        return;
    }
    menu_->SetText(std::string());
}

void LoadingMenuIndicator::Close()
{
    if (!menu_->IsClosing())
        LogIndicator("closing");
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
    // The lambda keeps a pointer, not a copy, so each indicator is made from the components as
    // they are at that moment.
    const SystemComponents* source = &components;
    return [source] { return std::make_unique<LoadingMenuIndicator>(CreateLoadingMenu(*source)); };
}

} // namespace qrn
