#pragma once
// A user interface that keeps what it would put on screen, drawing nothing: every banner sent to
// its queue, the faction on the turn banner, the crew name label's timer, the button prompt and the
// cards it opened (a card closes again at once).
#include <algorithm>
#include <string>
#include <vector>

#include "tests/Game/Battle/QuietUserInterface.h"

namespace qrn::test {

class ShowingUserInterface : public QuietUserInterface
{
public:
    struct Banner
    {
        std::string name;
        std::string header;
        std::string text;
    };

    bool HasBannerQueue() const override { return true; }
    void ShowBanner(const std::string& name, const std::string& header, const std::string& text) override
    {
        banners.push_back({name, header, text});
    }
    void HideBanner(const std::string& name) override
    {
        std::erase_if(banners, [&](const Banner& banner) { return banner.name == name; });
    }
    void ClearBanners() override { banners.clear(); }
    bool IsBannerShown(const std::string& name) const override
    {
        return std::any_of(banners.begin(), banners.end(), [&](const Banner& banner) { return banner.name == name; });
    }
    void ShowSinglePromptAt(const std::string& action, const std::string& text, float, const fpVector2&, bool) override
    {
        promptAction = action;
        promptText = text;
    }
    void OpenCard(const std::string& card) override { cardsOpened.push_back(card); }
    void ShowTurn(const std::string& faction) override { turnFaction = faction; }
    void SetUnitChangeTimer(float seconds) override { crewNameSeconds = seconds; }

    std::vector<Banner> banners;
    std::string promptAction;
    std::string promptText;
    std::vector<std::string> cardsOpened;
    // Empty while the turn banner is away.
    std::string turnFaction;
    float crewNameSeconds = 0.0f;
};

} // namespace qrn::test
