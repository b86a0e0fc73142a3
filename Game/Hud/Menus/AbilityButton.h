#pragma once
// One perk of the ability list: the perk's name on the button, its icon, the level it comes with,
// a focus mark that pulses while the perk waits to be revealed, and the reveal's effects.
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Game/Hud/UIEffectList.h"

namespace qrn {

class Label;
class ParticleManager;
class SpriteManager;

// Draws the texture centred on the point at that scale in that colour; nothing without a texture
// or a batch.
void DrawTextureCentred(RenderContext& context, const Texture& texture, const fpVector2& centre, float scale,
                        const Color4& colour);
// Draws the texture centred on the item at the menus' texture scale in that colour, pixel-snapped;
// nothing without a texture or a batch.
void DrawIconOn(RenderContext& context, const Texture& texture, const MenuItem& item, const Color4& colour);

class AbilityButton : public CompoundButton
{
public:
    static constexpr const char* kLayout = "button_ability";
    static constexpr const char* kLevelLabel = "label_level";
    static constexpr const char* kIconPanel = "panel_icon";
    static constexpr const char* kFocusPanel = "panel_ability_focus";

    // Throws, naming the sprite, when the set has no "button_ability".
    AbilityButton(MenuComponents* components, MenuItem* parent, SpriteManager* set, ParticleManager* particles);
    ~AbilityButton() override;

    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // level -1: a perk without a level number.
    void SetPerk(const std::string& perk, const std::string& categoryName, int32_t levelIndex);
    const std::string& GetPerkName() const { return perkName; }
    const std::string& GetCategory() const { return category; }

    // Where the list placed the button, in the list's own coordinates; the last button's is taller
    // than the button so that it too can scroll to the list's middle.
    fpRect assignedRect;
    UIEffectList effects;
    Label* levelLabel = nullptr;
    MenuItem* iconPanel = nullptr;
    MenuItem* focusPanel = nullptr;
    Texture icon;
    std::string iconName;
    std::string perkName;
    std::string category;
    int32_t level = -1;
};

} // namespace qrn
