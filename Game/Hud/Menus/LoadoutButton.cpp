/*
 * Builds one loadout slot's button and draws what it holds: a persona's icon, an item's character
 * or a named texture. SetItem picks the kind and hands it to ShowTexture or ShowCharacter, which
 * replace the previous visual and remember its name, so a repeated call with the same name costs
 * nothing. Update then keeps the character, the new-item marker and the frozen overlays in line
 * with the button's screen rectangle. Draw layers them in a fixed order, from the button itself up
 * to the marker.
 */
#include "Game/Hud/Menus/LoadoutButton.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/ItemInfoTexts.h"
#include "Game/Presentation/IngameEffects/CharacterBounds.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"

namespace qrn {

namespace {

// Indexed by kind, so the order here must match the kinds of LoadoutButton_Kind, and its clamp
// must follow the length.
constexpr const char* kKindSprites[] = {"loadout_button", "loadout_button_default", "loadout_button_portrait"};

fpVector2 CentreOf(const fpRect& rect)
{
    return fpVector2(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f);
}

} // namespace

LoadoutButton::LoadoutButton(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                             const SpriteRef& sprite_)
    : Button(components_, parent_, description, sprite_)
{
    FindMarks();
}

std::shared_ptr<LoadoutButton> LoadoutButton::LoadoutButton_Kind(MenuComponents* components, SpriteManager* set,
                                                                 MenuItem* parent, int32_t kind,
                                                                 const fpVector2& position, IngameEffects* effects)
{
    // Out-of-range kinds take the nearest end: -1 gives the plain button, 7 the portrait.
    const int32_t index = std::clamp(kind, 0, 2);
    boost::intrusive_ptr<Sprite> tree = set != nullptr ? set->CreateSprite(kKindSprites[index]) : nullptr;
    if (!tree)
        return nullptr;
    auto button = std::make_shared<LoadoutButton>(components, parent, MenuItemDescription(), SpriteRef(tree));
    // The position is the button's centre, while a rectangle starts at its corner: a button 100
    // wide placed at x 300 gets its left edge at 250.
    const fpRect own = button->layoutRect;
    button->SetRectUnanchored(
        fpRect(position.x - own.width * 0.5f, position.y - own.height * 0.5f, own.width, own.height));
    // Must be set before SetItem shows an item, since ShowCharacter spawns nothing without
    // effects.
    button->effects = effects;
    return button;
}

// Defined here, where Sprite is a complete type; the header only declares it, and releasing the
// sprite pointers needs more.
LoadoutButton::~LoadoutButton() = default;

void LoadoutButton::FindMarks()
{
    currentAnimation = FindChildShared(kCurrentAnimation);
    equippedAnimation = FindChildShared(kEquippedAnimation);
    for (const std::shared_ptr<MenuItem>& mark : {currentAnimation, equippedAnimation})
        if (mark != nullptr)
            mark->hidden = true;
    // Each of these three may be null when the set lacks the sprite, so every use checks first.
    newMarker = CreateFromOwnSet(sprite, kNewMarker, "loadout button", "new-item markers", missingLogged_);
    frozenOverlay = CreateFromOwnSet(sprite, kFrozen, "loadout button", "frozen overlays", missingLogged_);
    frozenSelectedOverlay =
        CreateFromOwnSet(sprite, kFrozenSelected, "loadout button", "frozen overlays", missingLogged_);
}

void LoadoutButton::SetItem(const std::string& shownName, bool current_, bool equipped_, bool isNew_)
{
    current = current_;
    equipped = equipped_;
    isNew = isNew_;
    if (currentAnimation != nullptr)
        currentAnimation->hidden = !current;
    if (equippedAnimation != nullptr)
        equippedAnimation->hidden = !equipped;
    // The fade is wound up while the item is new and runs down in Update once a later call passes
    // isNew as false.
    if (isNew)
        newFade = kNewFadeSeconds;
    // The flags above are already stored, so an empty slot still carries its marks.
    if (shownName.empty()) {
        ClearVisual();
        return;
    }
    // The lookup order decides a name known to more than one source: persona first, then item,
    // then texture.
    if (const PersonaDefinition* persona = PersonaDefinition::Find(shownName)) {
        ShowTexture(persona->Icon.c_str());
        return;
    }
    if (const ItemDefinition* item = FindItemDefinition(shownName)) {
        ShowCharacter(item->Character.c_str());
        return;
    }
    ShowTexture(shownName);
}

void LoadoutButton::ClearVisual()
{
    icon = Texture();
    iconWidth = 0.0f;
    iconHeight = 0.0f;
    character.reset();
    textureName.clear();
    characterName.clear();
}

void LoadoutButton::ShowTexture(const std::string& name)
{
    // ClearVisual empties both names, so at most one of them is set and going from a texture to a
    // character and back loads the texture again.
    if (!textureName.empty() && textureName == name)
        return;
    ClearVisual();
    textureName = name;
    if (name.empty() || components == nullptr || components->assets == nullptr)
        return;
    icon = GetTextureHandler(*components->assets).GetTexture(name);
    iconWidth = icon.rect.width;
    iconHeight = icon.rect.height;
}

void LoadoutButton::ShowCharacter(const std::string& name)
{
    if (!characterName.empty() && characterName == name)
        return;
    ClearVisual();
    // The name is kept even when nothing can be spawned, so the same failing name is not tried
    // again until ClearVisual.
    characterName = name;
    if (name.empty() || effects == nullptr)
        return;
    character = effects->Spawn(name);
    if (character == nullptr)
        return;
    // A zero step brings the character up to date without advancing its time, before its bounds
    // are measured. The second one, below, applies the new scale before CentreCharacter measures
    // again.
    character->Update(0.0f);
    const float scale = FitCharacterScale(GetCharacterBoundsLocal(*character), screenRect.width, screenRect.height);
    if (scale > 0.0f)
        character->scale = fpVector2(scale, scale);
    character->Update(0.0f);
    CentreCharacter();
}

float LoadoutButton::FitCharacterScale(const fpRect& localBounds, float width, float height)
{
    // Reach is the farthest edge from the character's origin, not half its size. Bounds from -1 to
    // 2 reach 2, so a box 100 wide allows 50 / 2 = 25, and the 3 units draw 75 wide.
    const float reachX = std::max(std::fabs(localBounds.x), std::fabs(localBounds.x + localBounds.width));
    const float reachY = std::max(std::fabs(localBounds.y), std::fabs(localBounds.y + localBounds.height));
    float scale = kMaxCharacterScale;
    if (reachX > 0.0f)
        scale = std::min(scale, width * 0.5f / reachX);
    if (reachY > 0.0f)
        scale = std::min(scale, height * 0.5f / reachY);
    // An axis without extent sets no limit; with none on both axes the 0 tells ShowCharacter to
    // leave the scale alone.
    return reachX > 0.0f || reachY > 0.0f ? scale : 0.0f;
}

void LoadoutButton::CentreCharacter()
{
    if (character == nullptr)
        return;
    const fpRect local = GetCharacterBoundsLocal(*character);
    const fpVector2 centre = CentreOf(screenRect);
    // Subtracts the middle of the local bounds from the button's centre: with the centre at 200
    // and bounds from -10 to 30, the middle is 10 and the position 190, so the bounds cover 180 to
    // 220.
    character->position = fpVector2(centre.x - local.x - local.width * 0.5f, centre.y - local.y - local.height * 0.5f);
    character->Update(0.0f);
}

float LoadoutButton::NewMarkerAlpha() const
{
    if (isNew)
        return 1.0f;
    // Twice the remaining seconds: the full 0.5 gives alpha 1, 0.25 gives 0.5. A fade that ran
    // slightly below zero gives 0.
    return newFade > 0.0f ? std::clamp(newFade * 2.0f, 0.0f, 1.0f) : 0.0f;
}

void LoadoutButton::Update(const FrameParams& params)
{
    if (hidden || culled)
        return;
    Button::Update(params);
    // Repeated each update because the button's rectangle and the character's bounds can both
    // change.
    CentreCharacter();
    if (!isNew && newFade > 0.0f)
        newFade -= params.step;
    const fpVector2 centre = CentreOf(screenRect);
    if (newMarker != nullptr) {
        newMarker->SetPosition(centre.x + newMarkerOffset.x, centre.y + newMarkerOffset.y);
        newMarker->SetAlpha(NewMarkerAlpha());
    }
    for (const boost::intrusive_ptr<Sprite>& overlay : {frozenOverlay, frozenSelectedOverlay}) {
        if (overlay == nullptr)
            continue;
        fpRect own;
        overlay->GetLocalBounds(own);
        overlay->SetPosition(screenRect.x, screenRect.y);
        // Stretches the overlay over the button: bounds 200 wide on a button 100 wide give 0.5.
        // Empty bounds keep the old scale, which avoids a division by zero.
        if (own.width > 0.0f && own.height > 0.0f)
            overlay->SetScaleXY(screenRect.width / own.width, screenRect.height / own.height);
    }
    // Runs after the placement above, so the sprites update with this frame's position and scale.
    for (const boost::intrusive_ptr<Sprite>& owned : {newMarker, frozenOverlay, frozenSelectedOverlay})
        if (owned != nullptr)
            owned->Update(params.step, false, true);
}

void LoadoutButton::Draw(RenderContext& context)
{
    if (hidden || culled)
        return;
    UpdateVisualState();
    // The marks are drawn above the icon and the character, not among the children.
    for (const std::shared_ptr<MenuItem>& mark : {currentAnimation, equippedAnimation})
        if (mark != nullptr)
            mark->hidden = true;
    Label::Draw(context);
    if (context.quadBatch == nullptr)
        return;
    ITextureBatch& batch = *context.quadBatch;
    if (character != nullptr)
        character->Draw(batch, Color4(1.0f, 1.0f, 1.0f, 1.0f));
    if (icon.physical) {
        // A button 109 high uses the menus' texture scale; one exactly 110 high draws its icon at
        // 1.
        const float scale =
            screenRect.height < kScaledIconHeight ? MenuDefinition::FindDefault().UITextureScale[0] : 1.0f;
        const fpVector2 centre = CentreOf(screenRect);
        // Centre and origin are rounded to whole numbers: an icon 65 wide has its origin at 33,
        // not 32.5.
        batch.AddScaled(icon, {scale, scale}, {std::round(centre.x), std::round(centre.y)},
                        GetColor().ToPremultipliedRGBA8(),
                        {std::round(iconWidth * 0.5f), std::round(iconHeight * 0.5f)});
    }
    if (!frozenText.empty()) {
        const boost::intrusive_ptr<Sprite>& overlay = focused ? frozenSelectedOverlay : frozenOverlay;
        if (overlay != nullptr)
            overlay->Draw(batch);
    }
    // Unhidden just for this draw; the next Draw hides the mark again before the children are
    // drawn.
    if (current && currentAnimation != nullptr) {
        currentAnimation->hidden = false;
        currentAnimation->Draw(context);
    }
    if (equipped && equippedAnimation != nullptr) {
        equippedAnimation->hidden = false;
        equippedAnimation->Draw(context);
    }
    if (newMarker != nullptr && NewMarkerAlpha() > 0.0f)
        newMarker->Draw(batch);
}

} // namespace qrn
