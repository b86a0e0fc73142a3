#pragma once
// One button of the action bar: the "action_wrapper" layout with the action's picture, its
// cooldown and uses-left counters and its small particle effects. The bar decides what it shows.

#include <cstdint>
#include <functional>
#include <memory>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/PlacedQuadCache.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Hud/UIEffectList.h"

namespace qrn {

class ActionDefinition;
class Button;
class GameUIComponents;
class Label;
class ParticleManager;

class ActionIcon : public MenuItem
{
public:
    // The children are looked up in the child "action"; a missing one only disables what uses it.
    ActionIcon(MenuComponents* components, const MenuItemDescription& description, const SpriteRef& sprite,
               ParticleManager* particles);
    ~ActionIcon() override;

    // A pointer action on the button keeps the battle from taking the same pointer action.
    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    // Holds the counters back; DrawCounters draws them over the neighbouring icons.
    void Draw(RenderContext& context) override;

    void SetIcon(const ActionDefinition& definition);
    // Turns left; 0 or less hides the number.
    void SetCooldown(int32_t turns);
    // Uses left: "x<n>", tinted like the picture when none are left.
    void SetCount(int32_t count);
    void SetScale(float scale);
    // The centre of the picture panel, or of the icon without one.
    fpVector2 GetIconCentre() const;
    // The button shows its unfocused look and the toggle arm is dropped.
    void Unfocus();
    void DrawIcon(RenderContext& context, float textureScale);
    void DrawCounters(RenderContext& context);
    void DrawEffects(RenderContext& context);

    std::function<void()> clickCallback;
    GameUIComponents* gameComponents = nullptr; // null outside a running game
    UIEffectList effects;
    std::shared_ptr<MenuItem> actionItem;
    fpRect actionRect;
    Button* button = nullptr;
    fpRect buttonRect;
    Label* cooldownLabel = nullptr;
    MenuItem* consumablePanel = nullptr;
    fpRect cooldownRect;
    Label* consumableLabel = nullptr;
    fpRect consumableRect;
    MenuItem* iconPanel = nullptr;
    Texture iconTexture;
    int32_t shownCooldown = -1;
    int32_t shownCount = -1;
    float effectScale = 1.0f;
    bool armed = false; // toggle mode: the next click on it cancels

private:
    void OnButton();

    // The icon's quad as DrawIcon last placed it.
    PlacedQuadCache iconQuad_;
};

} // namespace qrn
