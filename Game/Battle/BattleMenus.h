#pragma once
// The HUD's banner queue and the mission menus as the battle reaches them. A banner goes to the
// user interface's queue when it has one, else it is kept here. A menu goes to the user interface first; when it has no
// such menu, it is recorded here and its answer runs at once (headless runs go through) unless `holdAnswers` is set,
// when it waits in `pending` for AnswerNext.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qrn {

class EncounterDefinition;
struct EncounterProgress;
struct LootList;
class IUserInterface;
class Persistent;

// Seconds a banner stays queued once shown.
inline constexpr float kBannerShowSeconds = 3.0f;

struct ShownBanner
{
    std::string name;
    std::string header;
    std::string text;
    float secondsLeft = kBannerShowSeconds;
};

// The numbers the mission summary shows.
struct MissionSummaryView
{
    const EncounterProgress* record = nullptr;
    std::int32_t previousReputation = 0;
    std::int32_t earnedReputation = 0;
    std::int32_t possibleReputation = 0;
    std::int32_t masterLootCount = 0;
    std::int32_t collected = 0;
    std::int32_t fallenCrew = 0;
    // Names the mission; may be null.
    std::shared_ptr<const EncounterDefinition> encounter;
};

// The experience screen's three amounts.
struct ExperienceView
{
    std::int32_t base = 0;
    std::int32_t loot = 0;
    std::int32_t difficultyBonus = 0;
};

class BattleMenus
{
public:
    // ---- Banner queue ----
    // A name already queued is ignored.
    void ShowBanner(const std::string& name, const std::string& header, const std::string& text);
    // Shows it on the user interface's queue only; false (nothing shown) without one. For callers
    // that keep a record of their own.
    bool ShowBannerOnInterface(const std::string& name, const std::string& header, const std::string& text);
    // Takes the banner of that name off the queue, if it is there.
    void HideBanner(const std::string& name);
    // Empties the queue; the user interface's banners on screen leave once idle.
    void ClearBanners();
    // True while a banner of that name is queued.
    bool IsBannerShown(const std::string& name) const;
    // Ages the banners; those out of time leave the queue.
    void Update(float dt);

    // ---- Menus ----
    // Shown here, adds the money amounts of the list's entries to the campaign (when there is one)
    // (a user interface that shows the loot menu credits them itself); `closed` (may be empty)
    // answers when the menu closes.
    void OpenLootMenu(std::shared_ptr<LootList> list, Persistent* campaign, std::function<void()> closed);
    void OpenMissionSummaryMenu(const MissionSummaryView& view, std::function<void()> closed);
    void OpenExperienceMenu(const ExperienceView& view, std::function<void()> closed);
    // The inventory over the loot; answers once the player has made room in it.
    void OpenLootInventory(std::function<void()> madeRoom);

    // Runs the oldest held answer; false when none waits.
    bool AnswerNext();

    // Offered each menu first; not owned, may be null.
    IUserInterface* userInterface = nullptr;
    bool holdAnswers = false;
    std::deque<std::function<void()>> pending;
    std::vector<ShownBanner> banners;
    std::vector<std::shared_ptr<LootList>> lootMenus;
    std::vector<MissionSummaryView> summaries;
    std::vector<ExperienceView> experienceScreens;

private:
    void Answer(std::function<void()> answer);
    bool HasBannerQueue() const;
};

} // namespace qrn
