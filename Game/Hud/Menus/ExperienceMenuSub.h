#pragma once
// The experience screen's crew list: one row per party member with a crew record, counted up
// toward the member's stored points. The count stops at every threshold until the level-up has
// been handled by the screen above, and speeds up while it runs; a finished row pauses before the
// next one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Hud/Menus/ExperienceRow.h"

namespace qrn {

class IndicatorBar;
class ParticleManager;
class World;
struct ExperienceState;

class ExperienceMenuSub : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_experience_sub";
    static constexpr const char* kArea = "panel_exp_area";
    static constexpr const char* kEffectFile = "Effects/ui.pe";
    static constexpr const char* kGlintEffect = "xp_barglint";
    static constexpr const char* kCountSound = "gain_experience";
    // A row's share is counted in this long at the starting speed.
    static constexpr float kCountSeconds = 3.0f;
    // The speed grows by the starting speed times this, per second.
    static constexpr float kSpeedUpPerSecond = 15.0f;
    static constexpr float kRowPauseSeconds = 0.3f;
    static constexpr float kCountSoundSeconds = 0.1f;
    static constexpr float kFadeInSeconds = 0.3f;

    ExperienceMenuSub(const std::string& experienceName, MenuComponents* components, World* world, int32_t share);
    ~ExperienceMenuSub() override;

    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    void BuildRows(int32_t share);
    void AddRow(const std::string& name, const ExperienceState& record, bool alive, int32_t share);
    void RefreshRowLevel(size_t index);
    // One step of the count; false once every row is done.
    bool CountUpStep(float dt);
    // Adds to the counted row, never past its next threshold; true when the row is done.
    bool AddToCurrentRow(float amount);
    // The counted row gets all it still has to add, up to its next threshold.
    void FinishCurrentRow();
    void UpdateRows(float dt);
    // The "continue" prompt appears, highlighted; once.
    void ShowPrompts();
    // The rows show at full alpha at once.
    void EndFadeIn();

    // The threshold at that index of the experience definition; 0 outside it.
    int32_t Threshold(int32_t index) const;
    // The row may still level: a further threshold exists above the stored points and above its level.
    bool CanLevel(const ExperienceRowState& state) const;
    // The campaign's record of that crew member; null when there is none.
    const ExperienceState* RecordOf(const std::string& name) const;
    // Places the row's effect on its bar: the bar's centre at the next threshold, else the fill's end.
    void PlaceEffect(ExperienceRowState& state) const;
    // A new effect of that name for the row, kept in its state; nothing when the set lacks it.
    void StartEffect(ExperienceRowState& state, const char* effectName);

    World* world = nullptr;
    std::shared_ptr<ParticleManager> particles;
    MenuItem* area = nullptr;
    std::vector<ExperienceRowState> rows;
    std::string experienceName;
    float fadeTime = 0.0f;
    float baseSpeed = 0.0f;
    float speed = 0.0f;
    float soundTimer = 0.0f;
    int32_t current = 0;
    float pauseTimer = 0.0f;
    bool promptsShown = false;
    bool topAligned = true;
    IndicatorBar* bar = nullptr;
};

} // namespace qrn
