#pragma once
// One crew portrait of the crew row: the "crew_icon_wrapper" layout with the member's picture, a
// health bar, the icon of an active modifier, the dead look and a shade for a unit done for the
// turn. The row decides what it shows.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/PlacedQuadCache.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Hud/UIEffectList.h"

namespace qrn {

class Actor;
class Bar;
class Button;
class ParticleManager;

class CrewIcon : public MenuItem
{
public:
    // The bar eases by this fraction of its length per second.
    static constexpr float kHealthEaseRate = 0.5f;
    // Seconds each of several modifier icons shows.
    static constexpr float kModifierSeconds = 1.5f;

    // The children are looked up in the child "crew_icon"; a missing one only disables what uses it.
    CrewIcon(MenuComponents* components, const MenuItemDescription& description, const SpriteRef& sprite,
             ParticleManager* particles);
    ~CrewIcon() override;

    void Update(const FrameParams& params) override;
    // Holds back the modifier panel and the dead overlay; DrawExtras draws them over the picture.
    void Draw(RenderContext& context) override;

    // Only a texture that is already loaded is found; nothing is loaded here.
    void SetPortrait(std::string_view textureName);
    // A maximum of 0 or less counts as no health at all. Immediate sets the bar at once; otherwise
    // Update eases it.
    void SetHealth(int32_t hitPoints, int32_t maxHitPoints, bool immediate);
    // The loaded icons of the unit's active modifiers, in its table's order.
    void SetModifierIcons(const Actor& unit);
    void SetScale(float scale);
    // The picture, the current modifier icon and the dead overlay, in the shade.
    void DrawExtras(RenderContext& context, float textureScale);
    bool IsDead() const { return healthTarget <= 0.0f; }

    std::function<void()> clickCallback;
    std::shared_ptr<MenuItem> iconItem;
    fpRect iconRect;
    Texture portrait;
    std::vector<Texture> modifierIcons;
    Bar* healthBar = nullptr; // children of iconItem, not owned
    Button* button = nullptr;
    fpRect buttonRect;
    MenuItem* modifierPanel = nullptr;
    MenuItem* framePanel = nullptr;
    MenuItem* deadFramePanel = nullptr;
    MenuItem* deadOverlay = nullptr;
    UIEffectList effects;
    float iconScale = 1.0f;
    float healthTarget = 1.0f;
    float modifierTimer = 0.0f;
    int32_t modifierIndex = 0;
    PackedColor shadeColor{255, 255, 255, 255};
    uint8_t shade = 255;
    uint8_t appliedShade = 255; // the shade shadeColor was last made from
    bool selected = false;

private:
    void OnButton();
    void ShowHealthPanels();

    // The portrait's and the modifier icon's quads as DrawExtras last placed them.
    PlacedQuadCache portraitQuad_;
    PlacedQuadCache modifierQuad_;
};

} // namespace qrn
