/*
 * Builds, fills and draws one perk button, and holds the two helpers that other menu parts use to
 * draw centred textures. The constructor makes the layout tree and looks up its optional parts
 * once; SetPerk can then be called again and again to change what the button shows. Update moves
 * the effects along with the icon, and Draw lays button, icon and effects over each other in that
 * order.
 */
#include "Game/Hud/Menus/AbilityButton.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Graphics/PixelGrid.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"

namespace qrn {

namespace {

SpriteRef AbilityButtonSprite(SpriteManager* set)
{
    // A null set and a set without the layout end in the same error, so the constructor never goes
    // on with an empty tree.
    SpritePtr tree = set != nullptr ? set->CreateSprite(AbilityButton::kLayout) : SpritePtr();
    if (!tree)
        ThrowAssertReleaseError(std::string("Ability menu: the menu's sprite set has no sprite '") +
                                AbilityButton::kLayout + "'");
    return SpriteRef(std::move(tree));
}

fpVector2 CentreOf(const fpRect& rect)
{
    // A rectangle at (10, 20) of 100 by 40 has its centre at (60, 40).
    return fpVector2(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f);
}

} // namespace

void DrawTextureCentred(RenderContext& context, const Texture& texture, const fpVector2& centre, float scale,
                        const Color4& colour)
{
    if (!texture.physical || context.quadBatch == nullptr)
        return;
    // The origin is half the texture's own size, before scaling, so the texture stays centred on
    // the point at any scale.
    context.quadBatch->AddScaled(texture, {scale, scale}, centre, colour.ToPremultipliedRGBA8(),
                                 {texture.rect.width * 0.5f, texture.rect.height * 0.5f});
}

void DrawIconOn(RenderContext& context, const Texture& texture, const MenuItem& item, const Color4& colour)
{
    DrawTextureCentred(context, texture, SnapToPixel(CentreOf(item.screenRect)),
                       MenuDefinition::FindDefault().UITextureScale[0], colour);
}

AbilityButton::AbilityButton(MenuComponents* components_, MenuItem* parent_, SpriteManager* set,
                             ParticleManager* particles)
    : CompoundButton(components_, parent_, MenuItemDescription(), AbilityButtonSprite(set)), effects(particles)
{
    iconPanel = FindChild(kIconPanel);
    focusWhenDisabled = true;
    focusPanel = FindChild(kFocusPanel);
    // The mark stays hidden until AbilityMenu shows it on the button whose perk is ready to be
    // revealed.
    if (focusPanel != nullptr)
        focusPanel->hidden = true;
    levelLabel = dynamic_cast<Label*>(FindChild(kLevelLabel));
}

AbilityButton::~AbilityButton() = default;

void AbilityButton::SetPerk(const std::string& perk, const std::string& categoryName, int32_t levelIndex)
{
    perkName = perk;
    category = categoryName;
    level = levelIndex;
    const std::string key = "perk_" + perk;
    // The text goes to the inner label while one is alive, otherwise to the button itself.
    if (const std::shared_ptr<Label> inner = innerLabel.lock())
        inner->SetTextKey(key);
    else
        SetTextKey(key);

    const PerkDefinition* definition = PerkDefinition::Find(perk);
    const std::string wanted = definition != nullptr ? definition->Icon.c_str() : "";
    // The texture is fetched only when the icon name changes. The old one is dropped first, so a
    // perk without an icon does not keep the last perk's.
    if (wanted != iconName) {
        iconName = wanted;
        icon = Texture();
        if (!iconName.empty() && components != nullptr && components->assets != nullptr)
            icon = GetTextureHandler(*components->assets).GetTexture(iconName);
    }

    if (levelLabel != nullptr) {
        if (level < 0) {
            levelLabel->SetText("");
        } else {
            levelLabel->SetTextKey("ability_category_upgrades_level");
            // Levels count from 0 in the code and from 1 on screen: level 2 is shown as 3.
            levelLabel->SetArgument(0, std::to_string(level + 1));
        }
    }
}

void AbilityButton::Update(const FrameParams& params)
{
    CompoundButton::Update(params);
    // The effects follow the icon, or the middle of the whole button when the layout has no icon
    // panel.
    effects.SetPosition(CentreOf(iconPanel != nullptr ? iconPanel->screenRect : screenRect));
    effects.Update(params.step);
}

void AbilityButton::Draw(RenderContext& context)
{
    if (hidden || culled)
        return;
    CompoundButton::Draw(context);
    if (iconPanel != nullptr)
        DrawIconOn(context, icon, *iconPanel, iconPanel->GetColor());
    effects.Draw(context);
}

} // namespace qrn
