#include "Framework/Code/Common/Graphics/Font.h"

#include "Framework/Code/Common/Services/LocalizationHandler.h"

namespace qrn {

namespace {
// Line heights of the two fonts the engine needs, in pixels.
constexpr int32_t kDebugSmallLinePixels = 14;
constexpr int32_t kIngameSmallLinePixels = 18;
} // namespace

FontSet::FontSet(AssetHandler* assets) : assets_(assets)
{
    fonts_["debug_small"] = std::make_unique<Font>("debug_small", kDebugSmallLinePixels);
    fonts_["ingame_small"] = std::make_unique<Font>("ingame_small", kIngameSmallLinePixels);
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        fontChangeRequested_ = localization->FontChangeRequested.Connect(
            [this](const LocalizationHandler::Continuation& continuation) { Load(continuation); });
}

void FontSet::Load(const std::function<void()>& continuation)
{
    if (continuation)
        continuation();
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        localization->FontsChanged.Raise();
}

Font* FontSet::FindFont(const std::string& name) const
{
    auto it = fonts_.find(name);
    return it == fonts_.end() ? nullptr : it->second.get();
}

} // namespace qrn
