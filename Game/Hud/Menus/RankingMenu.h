#pragma once
// The score screen at the end of a campaign: the current slot's rounds, reputation out of all the
// campaign offers, fails, play time and lowest difficulty, with a gold, silver or bronze medal for
// the reputation, the rounds and the fails against the sums of the ranking definitions. Accept
// closes it once the "done" prompt has shown; a tap closes it at once where the menu definition
// lets taps continue. It only reads.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class IndicatorBar;
class RankingDefinition;
class SpaceMapState;
class TerritoryDefinition;
struct SaveSummary;

enum class RankingMedal : int32_t
{
    Gold = 0,
    Silver = 1,
    Bronze = 2,
};

class RankingMenu : public Menu
{
public:
    // Fills the state with the territory's graph (the space map's loader, which lives above the
    // menus).
    using TerritoryGraphLoader = std::function<void(const TerritoryDefinition&, SpaceMapState&)>;

    // The rows that earn a medal, in the order of their panels.
    enum class MedalRow : size_t
    {
        Reputation,
        Rounds,
        Fails
    };
    static constexpr size_t MedalRowCount = 3;
    struct MedalSlot
    {
        MenuItem* panel = nullptr;
        SpritePtr icon;
        RankingMedal medal = RankingMedal::Bronze;
    };

    // logoHidden is the front end's flag, written on every update; the summary is read here only.
    RankingMenu(MenuComponents* components, bool* logoHidden, const SaveSummary& summary,
                const TerritoryGraphLoader& loadTerritory);
    ~RankingMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // What every territory's main missions offer, whatever has been visited, in table order.
    static int64_t ObtainableReputation(const TerritoryGraphLoader& loadTerritory);
    // More reputation is better; fewer rounds and fails are. Rounds stay strictly below their
    // thresholds, fails may equal theirs.
    static RankingMedal ReputationMedal(int64_t earned, int64_t obtainable, const RankingDefinition& totals);
    static RankingMedal RoundsMedal(int64_t rounds, const RankingDefinition& totals);
    static RankingMedal FailsMedal(int64_t fails, const RankingDefinition& totals);
    static const char* MedalSprite(RankingMedal medal);
    static std::string ReputationText(int64_t earned, int64_t obtainable);
    // The name key of the difficulty at that table position; empty outside the table (a new
    // record keeps the largest index).
    static std::string DifficultyNameKey(int32_t index);

    // "rankingmedal <row> <sprite> <x> <y>" for each medal shown, in row order, then
    // "rankingdone <seconds>": how long the "done" prompt still waits.
    std::vector<std::string> Dump() const;

    bool* logoHidden;
    int32_t rounds = 0;
    int32_t reputation = 0;
    int32_t fails = 0;
    double playTime = 0.0;
    int32_t difficultyIndex = 0;
    int64_t obtainableReputation = 0;
    float doneDelay = kDoneDelaySeconds;
    std::array<MedalSlot, MedalRowCount> medals;
    IndicatorBar* bar = nullptr;

    static constexpr const char* kLayoutSet = "Menus/main_menus";
    static constexpr const char* kLayout = "menu_ranking";
    static constexpr const char* kDoneTextKey = "done";
    static constexpr float kDoneDelaySeconds = 3.0f;
    static constexpr size_t kDonePromptEntry = 1;

private:
    void SetTexts();
    void MakeMedals();
    void ShowDonePrompt();
};

} // namespace qrn
