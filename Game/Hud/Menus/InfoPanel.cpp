/*
 * Fills and draws the information panels for items, weapons and utilities. SetInfo writes the
 * texts at once but asks for the picture asynchronously; OnImageLoaded accepts it only if its name
 * is still the wanted one, and Draw fades it in. Pictures that arrive too late wait in a list
 * until Update releases them. Textures are drawn straight to the quad batch over the placeholder
 * panels instead of being items of their own. Property texts try a single label first and fall
 * back to a double one.
 */
#include "Game/Hud/Menus/InfoPanel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Graphics/PixelGrid.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Rules/LocalizedText.h"

namespace qrn {

namespace {

std::shared_ptr<SpriteManager> InfoSet(MenuComponents* components)
{
    // Null here is handled by both callers: InfoSprite throws, and SetAttributes leaves out
    // entries that have no item yet.
    if (components == nullptr || components->assets == nullptr)
        return nullptr;
    return components->assets->Get<SpriteManager>(mapped_const_string_ref::Intern(kInfoLayoutSet));
}

SpriteRef InfoSprite(MenuComponents* components, std::string_view layoutName)
{
    const std::shared_ptr<SpriteManager> set = InfoSet(components);
    SpritePtr tree = set != nullptr ? set->CreateSprite(layoutName) : SpritePtr();
    // The constructor passes this result to its base class, so failing here means no panel is ever
    // built without its sprite.
    if (!tree)
        ThrowAssertReleaseError("Info panel: \"" + std::string(kInfoLayoutSet) + "\" has no sprite '" +
                                std::string(layoutName) + "'");
    return SpriteRef(std::move(tree));
}

float TextureScale()
{
    const MenuDefinition* menus = TableOf<MenuDefinition>().Find("default");
    // Without a "default" entry, the scale a freshly made definition starts with is used.
    return menus != nullptr ? menus->UITextureScale[0] : MenuDefinition().UITextureScale[0];
}

// The name colour of each known rarity type; others keep the layout's own.
bool RarityColor(RarityType type, Color4& color)
{
    switch (type) {
    case RarityType::Default:
        color = {0.7f, 0.7f, 0.7f, 1.0f};
        return true;
    case RarityType::Rare:
        color = {1.0f, 0.44f, 0.78f, 1.0f};
        return true;
    case RarityType::Money:
        color = {1.0f, 1.0f, 1.0f, 1.0f};
        return true;
    default:
        // The colour passed in stays untouched, so SetInfo can ignore the result and keep the
        // layout's colour it put there beforehand.
        return false;
    }
}

Label* LabelOf(const MenuItem& item, std::string_view name)
{
    return dynamic_cast<Label*>(item.FindChild(name));
}

void Show(MenuItem* item, bool shown)
{
    if (item != nullptr)
        item->hidden = !shown;
}

} // namespace

// Draws the texture at its own size times the menu scale, so the item's rectangle sets only the
// centre, not the size. A rectangle at x 10 and 50 wide centres the texture on 35, before snapping
// to a pixel. A texture without physical data draws nothing, which is how a cleared picture
// disappears.
void DrawCentredOn(RenderContext& context, const Texture& texture, const MenuItem& item, float alpha)
{
    if (!texture.physical || context.quadBatch == nullptr)
        return;
    const float scale = TextureScale();
    const fpRect& rect = item.screenRect;
    const fpVector2 centre = SnapToPixel(fpVector2(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f));
    context.quadBatch->AddScaled(texture, {scale, scale}, centre,
                                 Color4{1.0f, 1.0f, 1.0f, alpha}.ToPremultipliedRGBA8(),
                                 {texture.rect.width * 0.5f, texture.rect.height * 0.5f});
}

InfoPanel::InfoPanel(std::string_view layoutName, MenuComponents* components_)
    : MenuItem(components_, nullptr, MenuItemDescription(), InfoSprite(components_, layoutName))
{
    nameLabel = FindLabel("label_name");
    classLabel = FindLabel("label_class");
    descriptionLabel = FindLabel("label_description");
    valueLabel = FindLabel("label_value");
    imagePanel = FindChild("panel_image");
    portraitPanel = FindChild("panel_portrait");
    Show(portraitPanel, false);
    // Kept because SetInfo recolours this same sprite, and an item of a rarity without its own
    // colour must get the layout's colour back.
    if (nameLabel != nullptr && nameLabel->sprite.sprite != nullptr)
        nameColor = nameLabel->sprite.sprite->color;
}

InfoPanel::~InfoPanel() = default;

Label* InfoPanel::FindLabel(std::string_view childName) const
{
    return LabelOf(*this, childName);
}

TextureHandler* InfoPanel::Textures() const
{
    if (components == nullptr || components->assets == nullptr)
        return nullptr;
    return &GetTextureHandler(*components->assets);
}

void InfoPanel::SetInfo(const ItemRarity& rarity, const std::string& itemName, const std::string& classKey,
                        const std::string& descriptionKey, const std::string& pictureName, int32_t value)
{
    if (nameLabel != nullptr) {
        nameLabel->SetText(itemName);
        if (Sprite* shape = nameLabel->sprite.sprite) {
            // Starts from the layout's colour, not the current one, so the previous item's rarity
            // colour does not carry over.
            Color4 color = nameColor;
            RarityColor(rarity.type, color);
            const Color4& now = shape->color;
            if (now.r != color.r || now.g != color.g || now.b != color.b || now.a != color.a)
                shape->SetColor(color.r, color.g, color.b, color.a);
        }
    }
    if (descriptionLabel != nullptr)
        descriptionLabel->SetTextKey(descriptionKey);
    if (classLabel != nullptr) {
        std::string text;
        // The tier is appended only to a class text: an empty class key blanks the label whatever
        // the tier, and a negative tier leaves the class name alone.
        if (!classKey.empty()) {
            text = Localize(classKey);
            if (rarity.tier >= 0)
                text += " - " + FormatLocalized("weapon_tier", std::to_string(rarity.tier));
        }
        classLabel->SetText(text);
    }
    if (valueLabel != nullptr) {
        // Zero and negative values blank the label instead of showing a number.
        if (value < 1) {
            valueLabel->SetTextKey("");
        } else {
            valueLabel->SetTextKey("info_value");
            valueLabel->SetArgument(0, std::to_string(value));
        }
    }
    // Clears the portrait of whatever was shown before, so a caller that wants one must call
    // SetPortrait after SetInfo.
    SetPortrait("");

    // Asking again for the same picture neither loads it twice nor restarts its fade.
    if (pictureName == wantedPicture)
        return;
    wantedPicture = pictureName;
    if (std::string_view(picture.name.c_str()) == pictureName)
        return;
    TextureHandler* textures = Textures();
    if (textures != nullptr && picture.physical)
        textures->ReleaseTexture(picture);
    // A picture of another name never shows again, whether or not another holder kept it loaded.
    picture = Texture();
    PumpedWorkQueue* mainQueue = GetMainThreadQueue();
    // With an empty name the old picture is already gone and nothing replaces it.
    if (pictureName.empty() || textures == nullptr || mainQueue == nullptr)
        return;
    // The load may finish after the panel is destroyed, so the callback holds only a weak
    // reference and does nothing once that has expired. The panel must be owned by a shared_ptr:
    // otherwise the reference is empty from the start and the picture never arrives.
    std::weak_ptr<MenuItem> alive = weak_from_this();
    textures->LoadTextureAsync(
        pictureName,
        [alive](const Texture& texture) {
            if (const std::shared_ptr<MenuItem> panel = alive.lock())
                static_cast<InfoPanel&>(*panel).OnImageLoaded(texture);
        },
        *mainQueue);
}

// The old portrait is dropped first, so an empty name, or a texture without physical data, ends
// with the portrait panel hidden.
void InfoPanel::SetPortrait(std::string_view textureName)
{
    portrait = Texture();
    if (!textureName.empty()) {
        if (TextureHandler* textures = Textures())
            portrait = textures->GetTexture(textureName);
    }
    Show(portraitPanel, portrait.physical != nullptr);
}

void InfoPanel::OnImageLoaded(const Texture& texture)
{
    // If A is requested and then B before A arrives, A no longer matches the wanted name and is
    // queued for release, while B is taken when it comes.
    if (std::string_view(texture.name.c_str()) != wantedPicture) {
        releaseList.push_back(texture);
        return;
    }
    // Requests for A, B and A again can deliver A twice; the second delivery must not restart the
    // fade.
    if (texture.physical == picture.physical && texture.rect == picture.rect)
        return;
    picture = texture;
    fadeTimer = 0.0f;
}

void InfoPanel::Update(const FrameParams& params)
{
    if (!releaseList.empty()) {
        TextureHandler* textures = Textures();
        for (Texture& texture : releaseList) {
            if (textures != nullptr)
                textures->ReleaseTexture(texture);
        }
        releaseList.clear();
    }
    // Grows without limit after the fade is over; Draw clamps the ratio, so the picture stays at
    // full opacity.
    fadeTimer += params.step;
    MenuItem::Update(params);
}

void InfoPanel::Draw(RenderContext& context)
{
    if (context.viewIndex != 0)
        return;
    MenuItem::Draw(context);
    // The textures below bypass the item tree, so the hidden flag has to be tested here for them.
    if (hidden)
        return;
    // The opacity rises in a straight line from 0 on arrival to 1 after kFadeTime; half that time
    // gives 0.5.
    if (imagePanel != nullptr)
        DrawCentredOn(context, picture, *imagePanel, std::clamp(fadeTimer / kFadeTime, 0.0f, 1.0f));
    if (portraitPanel != nullptr)
        DrawCentredOn(context, portrait, *portraitPanel, 1.0f);
}

// Leaves the text in the label as a side effect, which Place relies on when the single label fits.
// A label without a layout counts as fitting.
bool InfoPanel::TextFits(Label& label, const std::string& text)
{
    label.SetText(text);
    // Laid out now, not at the next update: the answer decides which label shows the text.
    label.layoutDirty = true;
    label.UpdateTextLayout();
    return label.layout == nullptr || !label.layout->overflow;
}

// Rebuilds the container from the entries, laid side by side from the left. Each entry keeps the
// item made for it, so a later call with the same entries reuses the items and only resets their
// place, icon and text.
void InfoPanel::SetAttributes(MenuItem* container, std::vector<InfoPanelAttributeEntry>& entries)
{
    if (container == nullptr)
        return;
    container->RemoveAllChildren();
    const std::shared_ptr<SpriteManager> set = InfoSet(components);
    float x = 0.0f;
    for (InfoPanelAttributeEntry& entry : entries) {
        if (!entry.item) {
            SpritePtr tree = set != nullptr ? set->CreateSprite("attribute_item") : SpritePtr();
            // An entry whose sprite cannot be made is left out and takes up no width.
            if (!tree)
                continue;
            entry.item = std::make_shared<InfoPanelAttribute>(components, container, SpriteRef(std::move(tree)));
        }
        // An item already present in an entry must be an InfoPanelAttribute, as the cast is
        // unchecked.
        auto& attribute = static_cast<InfoPanelAttribute&>(*entry.item);
        const float width = attribute.layoutRect.width;
        attribute.SetRectUnanchored(fpRect(x, 0.0f, width, attribute.layoutRect.height));
        // Widths of 40, 40 and 50 put the items at x 0, 40 and 80.
        x += width;
        attribute.SetAttribute(entry.icon, entry.text);
        container->AddChild(entry.item);
    }
}

InfoPanelMisc::~InfoPanelMisc() = default;

// The four pointers refer to the panel's own children and may each be null, so this object must
// not be used after the panel is gone.
InfoPropertyLabels::InfoPropertyLabels(const MenuItem& panel)
    : singleLabel(LabelOf(panel, "label_properties_single")), doubleLabel(LabelOf(panel, "label_properties_double")),
      singlePanel(panel.FindChild("panel_properties_single")), doublePanel(panel.FindChild("panel_properties_double"))
{}

void InfoPropertyLabels::ShowSingle(bool single) const
{
    Show(singleLabel, single);
    Show(singlePanel, single);
    Show(doubleLabel, !single);
    Show(doublePanel, !single);
}

// True means the caller has nothing more to do: the single label holds the text, or the layout has
// none. On false the double label is visible but still has its old text, and the caller must fill
// it.
bool InfoPropertyLabels::Place(const std::string& text) const
{
    const bool single = singleLabel == nullptr || InfoPanel::TextFits(*singleLabel, text);
    ShowSingle(single);
    return single;
}

InfoPanelUtility::InfoPanelUtility(std::string_view layoutName, MenuComponents* components_)
    : InfoPanel(layoutName, components_), properties(*this)
{}

InfoPanelUtility::~InfoPanelUtility() = default;

void InfoPanelUtility::SetProperties(const std::string& text)
{
    if (!properties.Place(text) && properties.doubleLabel != nullptr)
        properties.doubleLabel->SetText(text);
}

InfoPanelWeapon::InfoPanelWeapon(std::string_view layoutName, MenuComponents* components_)
    : InfoPanel(layoutName, components_), damageLabel(FindLabel("label_damage_value")),
      criticalLabel(FindLabel("label_critical_value")), properties(*this)
{}

InfoPanelWeapon::~InfoPanelWeapon() = default;

void InfoPanelWeapon::SetDamage(const std::string& damage, const std::string& critical)
{
    if (damageLabel != nullptr)
        damageLabel->SetText(damage);
    if (criticalLabel != nullptr)
        criticalLabel->SetText(critical);
}

void InfoPanelWeapon::SetProperties(const std::string& text, const std::string& separator)
{
    if (properties.Place(text) || properties.doubleLabel == nullptr)
        return;
    Label& target = *properties.doubleLabel;
    // Each candidate is tried in the double label itself, so the label may end up holding one that
    // was not chosen; the text is therefore set once more afterwards.
    const std::string chosen = BreakOnceToFit(
        text, separator, [&target](const std::string& candidate) { return TextFits(target, candidate); });
    target.SetText(chosen);
}

InfoPanelAttribute::InfoPanelAttribute(MenuComponents* components_, MenuItem* parent_, SpriteRef sprite_)
    : MenuItem(components_, parent_, MenuItemDescription(), std::move(sprite_))
{
    label = LabelOf(*this, "label_attribute");
    iconPanel = FindChild("panel_icon");
}

InfoPanelAttribute::~InfoPanelAttribute() = default;

void InfoPanelAttribute::SetAttribute(std::string_view icon, const std::string& text)
{
    if (label != nullptr)
        label->SetText(text);
    // Cleared first, so a reused item given an empty icon name does not keep the icon of its
    // previous use.
    iconTexture = Texture();
    if (components != nullptr && components->assets != nullptr && !icon.empty())
        iconTexture = GetTextureHandler(*components->assets).GetTexture(icon);
}

void InfoPanelAttribute::Draw(RenderContext& context)
{
    MenuItem::Draw(context);
    // The icon is drawn outside the item tree, so it needs its own test of the hidden and culled
    // flags.
    if (!hidden && !culled && iconPanel != nullptr)
        DrawCentredOn(context, iconTexture, *iconPanel, 1.0f);
}

} // namespace qrn
