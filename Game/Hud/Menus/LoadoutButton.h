#pragma once
// One slot of a loadout row, and an entry of the inventory grid: shows a crew member's portrait,
// an item's character or a plain texture, a fading new-item marker, the current and equipped
// marks and, when it carries a frozen text, the frozen overlay.
#include <cstdint>
#include <memory>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/Button.h"

namespace qrn {

class HandledRigidCharacter;
class IngameEffects;
class Sprite;
class SpriteManager;

class LoadoutButton : public Button
{
public:
    static constexpr const char* kCurrentAnimation = "animation_current_item";
    static constexpr const char* kEquippedAnimation = "animation_equipped_item";
    static constexpr const char* kNewMarker = "inventory_new_item";
    static constexpr const char* kFrozen = "loadout_button_frozen";
    static constexpr const char* kFrozenSelected = "loadout_button_frozen_selected";
    // An item's character is never drawn larger than this.
    static constexpr float kMaxCharacterScale = 80.0f;
    static constexpr float kNewFadeSeconds = 0.5f;
    // Buttons lower than this draw their icon at the menus' texture scale.
    static constexpr float kScaledIconHeight = 110.0f;

    // The widget factory's form: a "loadoutbutton" of a layout.
    LoadoutButton(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                  const SpriteRef& sprite);
    // kind 0 "loadout_button", 1 "loadout_button_default", 2 "loadout_button_portrait" from the
    // set, placed at the position; null when the set has no such sprite.
    static std::shared_ptr<LoadoutButton> LoadoutButton_Kind(MenuComponents* components, SpriteManager* set,
                                                             MenuItem* parent, int32_t kind, const fpVector2& position,
                                                             IngameEffects* effects);
    ~LoadoutButton() override;

    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // A persona's icon, an item's character or, for any other name, the texture of that name; an
    // empty name shows nothing.
    void SetItem(const std::string& shownName, bool current = false, bool equipped = false, bool isNew = false);
    void ClearVisual();
    // The scale the character is drawn at in a box of that size; 0 for a character with no extent.
    static float FitCharacterScale(const fpRect& localBounds, float width, float height);

    uint32_t itemId = 0;
    std::string frozenText;
    std::shared_ptr<MenuItem> currentAnimation;
    std::shared_ptr<MenuItem> equippedAnimation;
    boost::intrusive_ptr<Sprite> newMarker;
    boost::intrusive_ptr<Sprite> frozenOverlay;
    boost::intrusive_ptr<Sprite> frozenSelectedOverlay;
    IngameEffects* effects = nullptr;
    Texture icon;
    float iconWidth = 0.0f;
    float iconHeight = 0.0f;
    std::shared_ptr<HandledRigidCharacter> character;
    std::string textureName;
    std::string characterName;
    fpVector2 newMarkerOffset{0.0f, 0.0f};
    bool isNew = false;
    bool current = false;
    bool equipped = false;
    float newFade = 0.0f;

private:
    void FindMarks();
    void ShowTexture(const std::string& name);
    void ShowCharacter(const std::string& name);
    // Moves the character so that its bounds are centred in the button.
    void CentreCharacter();
    // The new marker's alpha this frame; 0 while it is not drawn.
    float NewMarkerAlpha() const;
    bool missingLogged_ = false;
};

} // namespace qrn
