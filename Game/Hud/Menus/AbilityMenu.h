#pragma once
// A crew member's perks, one button per level reached in each level category of the member's
// persona, with the focused perk described in the top panel. Opened to browse (from the crew
// panel) or to reveal a new perk after a level-up: the new perk shows as the placeholder "new",
// the focus walks to it step by step, and unlocking plays an effect, a sound and a white flash
// and shows the real perk. The menu writes nothing to the campaign.
#include <cstdint>
#include <memory>
#include <string>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class AbilityButton;
class AbilityMenuScrollArea;
class AbilityMenuTop;
class GameSession;
class IndicatorBar;
class ParticleManager;
class PersonaDefinition;
struct ExperienceState;

// The white flash after an unlock, as alpha 0..1 for the flash timer's seconds left: full for the
// first fifth of its time, then fading out.
float AbilityFlashAlpha(float timerLeft);

class AbilityMenu : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_ability";
    static constexpr const char* kList = "abilitymenuscrollarea_ability_list";
    static constexpr const char* kBar = "indicatorbar_bot";
    static constexpr const char* kParticleFile = "Effects/ui.pe";
    static constexpr const char* kUnlockEffect = "new_ability";
    static constexpr const char* kUnlockSound = "unlock_ability";
    static constexpr const char* kPlaceholderPerk = "new";
    // The experience value that lists each category up to the member's stored points.
    static constexpr int32_t kStoredPoints = -1;
    // The first step of a reveal waits this long; later steps share it by the target's position.
    static constexpr float kStepSeconds = 0.25f;
    static constexpr float kFlashSeconds = 0.3f;
    // The bar's entries.
    static constexpr size_t kBackEntry = 0;
    static constexpr size_t kUnlockEntry = 1;

    // experience: kStoredPoints, or the points every category is listed up to.
    AbilityMenu(GameSession* session, MenuComponents* components, const std::string& memberName, int32_t experience);
    ~AbilityMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    void RequestClose() override;

    // Marks the n-th listed button (0-based) of that category as the perk to reveal.
    void PrepareUnlock(const std::string& category, int32_t n);
    // Reveals the pending perk once the focus has reached it.
    void Unlock();

    // The member's crew record in the session's campaign; null without one.
    const ExperienceState* CrewRecord() const;
    // The list's button at that position; null when there is none there.
    AbilityButton* ButtonAt(int32_t index) const;
    // The list's focused position, -1 when none.
    int32_t FocusedIndex() const;
    // A perk was revealed in this menu.
    bool Revealed() const { return unlockMode && pendingIndex < 0; }

    GameSession* session = nullptr;
    std::shared_ptr<ParticleManager> particles;
    std::string memberName;
    std::shared_ptr<AbilityMenuTop> top;
    AbilityMenuScrollArea* list = nullptr;
    AbilityButton* shownButton = nullptr;
    IndicatorBar* bar = nullptr;
    Texture backgroundBottom;
    bool unlockMode = false;
    int32_t pendingIndex = -1;
    float stepTimer = 0.0f;
    bool ready = false;
    std::string perkToUnlock;
    float flashTimer = 0.0f;

private:
    void AddButtons(const PersonaDefinition& persona, const ExperienceState* record, int32_t experience);
    void StepTowardsPending();
    void ShowOnTop(const AbilityButton& button);
    void DrawFlash(RenderContext& context) const;
};

} // namespace qrn
