#pragma once
// One crew member's line of the experience screen: the portrait, the experience text, the level
// and the bar toward the next threshold. A fallen member's portrait is dimmed under the dead frame.
#include <cstdint>
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Bar;
class Label;
class ParticleEffect;
class SpriteManager;

class ExperienceRow : public MenuItem
{
public:
    static constexpr const char* kLayout = "experience_row";
    static constexpr const char* kMaxLevelKey = "menu_experience_remaining_exp_max";
    static constexpr float kDeadAlpha = 0.5f;

    // The row's sprite is made from `set` at `position`; a portrait without a picture is none.
    ExperienceRow(const fpVector2& position, MenuComponents* components, MenuItem* parent, SpriteManager* set,
                  Texture portrait, bool alive);
    ~ExperienceRow() override;

    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // "shown / next", the level, and the bar's fill between the two thresholds.
    void SetValues(float shown, int32_t levelThreshold, int32_t nextThreshold, int32_t level);
    // The max-level text, the level and a full, disabled bar.
    void SetMaxLevel(int32_t level);
    // Clamped to 0..1, for the sprite, the texts, the bar and the dead overlay.
    void SetAlpha(float value);

    Texture portrait;
    MenuItem* frameCrew = nullptr;
    MenuItem* frameCrewDead = nullptr;
    MenuItem* overlayDead = nullptr;
    Label* expLabel = nullptr;
    Label* levelLabel = nullptr;
    Bar* bar = nullptr;
    bool alive = true;
    // The portrait's tint: white, or half transparent for a fallen member.
    Color4 rowColour{1.0f, 1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
};

// What the count-up keeps for one row.
struct ExperienceRowState
{
    std::shared_ptr<ExperienceRow> row;
    std::string name;
    bool alive = true;
    // Index into the thresholds.
    int32_t level = 0;
    float shown = 0.0f;
    float toAdd = 0.0f;
    // A further threshold exists above the stored points, and above the level.
    bool canLevel = false;
    std::shared_ptr<ParticleEffect> effect;
};

} // namespace qrn
