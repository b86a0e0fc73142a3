/*
 * Each banner and menu is offered to the attached user interface first, and this object's own
 * lists take over when there is none or it declines. Banners kept here age in Update until they
 * run out or are hidden, while recorded menus stay in their lists. After recording a menu, the
 * callback goes through Answer, which either runs it at once or parks it in arrival order for
 * AnswerNext.
 */
#include "Game/Battle/BattleMenus.h"

#include <algorithm>

#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/LootList.h"
#include "Game/Persistence/Persistent.h"

namespace qrn {

bool BattleMenus::HasBannerQueue() const
{
    return userInterface != nullptr && userInterface->HasBannerQueue();
}

void BattleMenus::ShowBanner(const std::string& name, const std::string& header, const std::string& text)
{
    // With an interface queue the first call returns true, so handling of a repeated name is left
    // to that queue. The second check matters for banners kept here.
    if (ShowBannerOnInterface(name, header, text) || IsBannerShown(name))
        return;
    banners.push_back({name, header, text, kBannerShowSeconds});
}

bool BattleMenus::ShowBannerOnInterface(const std::string& name, const std::string& header, const std::string& text)
{
    if (!HasBannerQueue())
        return false;
    userInterface->ShowBanner(name, header, text);
    return true;
}

void BattleMenus::HideBanner(const std::string& name)
{
    if (HasBannerQueue())
        userInterface->HideBanner(name);
    // The local list is searched even when an interface queue exists, because a banner may have
    // been kept here before the interface was attached.
    std::erase_if(banners, [&](const ShownBanner& b) { return b.name == name; });
}

void BattleMenus::ClearBanners()
{
    if (HasBannerQueue())
        userInterface->ClearBanners();
    banners.clear();
}

bool BattleMenus::IsBannerShown(const std::string& name) const
{
    if (HasBannerQueue() && userInterface->IsBannerShown(name))
        return true;
    return std::any_of(banners.begin(), banners.end(), [&](const ShownBanner& b) { return b.name == name; });
}

void BattleMenus::Update(float dt)
{
    for (ShownBanner& banner : banners)
        banner.secondsLeft -= dt;
    // Removal at exactly zero means a 3 second banner updated with a dt of 1 goes 3, 2, 1, 0 and
    // leaves on the third update.
    std::erase_if(banners, [](const ShownBanner& b) { return b.secondsLeft <= 0.0f; });
}

void BattleMenus::OpenLootMenu(std::shared_ptr<LootList> list, Persistent* campaign, std::function<void()> closed)
{
    // Both arguments are passed on without being moved, since the fallback below still needs them
    // when the interface declines.
    if (userInterface != nullptr && userInterface->OpenLootMenu(list, closed))
        return;
    if (campaign != nullptr && list != nullptr)
        campaign->Stash.Money += static_cast<std::int32_t>(list->TotalAmount());
    // The list is moved away here, so its total must be read before this line. A null list is
    // recorded too, but adds no money.
    lootMenus.push_back(std::move(list));
    Answer(std::move(closed));
}

void BattleMenus::OpenMissionSummaryMenu(const MissionSummaryView& view, std::function<void()> closed)
{
    if (userInterface != nullptr && userInterface->OpenMissionSummaryMenu(view, closed))
        return;
    summaries.push_back(view);
    Answer(std::move(closed));
}

void BattleMenus::OpenExperienceMenu(const ExperienceView& view, std::function<void()> closed)
{
    if (userInterface != nullptr && userInterface->OpenExperienceMenu(view, closed))
        return;
    experienceScreens.push_back(view);
    Answer(std::move(closed));
}

void BattleMenus::OpenLootInventory(std::function<void()> madeRoom)
{
    if (userInterface != nullptr && userInterface->OpenLootInventory(madeRoom))
        return;
    Answer(std::move(madeRoom));
}

bool BattleMenus::AnswerNext()
{
    if (pending.empty())
        return false;
    // The answer leaves the queue before it runs, so it may open another menu and append to
    // `pending`, or call AnswerNext itself, without running twice.
    std::function<void()> answer = std::move(pending.front());
    pending.pop_front();
    if (answer)
        answer();
    return true;
}

void BattleMenus::Answer(std::function<void()> answer)
{
    // An empty callback is held as well, so each held menu takes one AnswerNext call, which
    // returns true even when there is nothing to run.
    if (holdAnswers) {
        pending.push_back(std::move(answer));
        return;
    }
    if (answer)
        answer();
}

} // namespace qrn
