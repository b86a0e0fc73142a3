#pragma once
// The panels of the item information area, each built from a layout sprite of "Menus/info": a
// name coloured by rarity, a class line with the tier, a description, a value, a picture loaded
// in the background and faded in, and an optional portrait. The weapon and utility panels add
// their figures and property lines, which move to a two-line label when they do not fit one.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Hud/Menus/ItemInfoTexts.h"

namespace qrn {

class Label;
class TextureHandler;

inline constexpr const char* kInfoLayoutSet = "Menus/info";

// One attribute of the crew panel; the item is made when the entry is first shown.
struct InfoPanelAttributeEntry
{
    std::shared_ptr<MenuItem> item;
    std::string icon;
    std::string text;
};

class InfoPanel : public MenuItem
{
public:
    static constexpr float kFadeTime = 0.15f;

    // Throws, naming the sprite, when "Menus/info" has no such layout sprite.
    InfoPanel(std::string_view layoutName, MenuComponents* components);
    ~InfoPanel() override;

    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    virtual bool HasSubMenu() const { return false; }
    virtual void OpenSubMenu() {}

    void SetInfo(const ItemRarity& rarity, const std::string& name, const std::string& classKey,
                 const std::string& descriptionKey, const std::string& picture, int32_t value);
    // An empty name clears the portrait.
    void SetPortrait(std::string_view textureName);
    // A finished background load; only the wanted picture is shown, others are released.
    void OnImageLoaded(const Texture& texture);
    // Replaces the container's children with one attribute item per entry, side by side.
    void SetAttributes(MenuItem* container, std::vector<InfoPanelAttributeEntry>& entries);

    // Sets the label's text and lays it out now; whether the text stays inside it.
    static bool TextFits(Label& label, const std::string& text);

    Label* nameLabel = nullptr;
    Label* classLabel = nullptr;
    Label* descriptionLabel = nullptr;
    Label* valueLabel = nullptr;
    MenuItem* imagePanel = nullptr;
    MenuItem* portraitPanel = nullptr;
    Color4 nameColor{1.0f, 1.0f, 1.0f, 1.0f};
    Texture portrait;
    Texture picture;
    std::string wantedPicture;
    float fadeTimer = 0.0f;
    std::vector<Texture> releaseList;

protected:
    Label* FindLabel(std::string_view name) const;
    TextureHandler* Textures() const;
};

class InfoPanelMisc : public InfoPanel
{
public:
    using InfoPanel::InfoPanel;
    ~InfoPanelMisc() override;
};

// The one-line and two-line property labels and their backing panels.
struct InfoPropertyLabels
{
    explicit InfoPropertyLabels(const MenuItem& panel);
    // Shows the single label and panel or the double ones.
    void ShowSingle(bool single) const;
    // The text in the single label when it fits there, else in the double one; false then.
    bool Place(const std::string& text) const;

    Label* singleLabel = nullptr;
    Label* doubleLabel = nullptr;
    MenuItem* singlePanel = nullptr;
    MenuItem* doublePanel = nullptr;
};

class InfoPanelUtility : public InfoPanel
{
public:
    InfoPanelUtility(std::string_view layoutName, MenuComponents* components);
    ~InfoPanelUtility() override;

    void SetProperties(const std::string& text);

    InfoPropertyLabels properties;
};

class InfoPanelWeapon : public InfoPanel
{
public:
    InfoPanelWeapon(std::string_view layoutName, MenuComponents* components);
    ~InfoPanelWeapon() override;

    void SetDamage(const std::string& damage, const std::string& critical);
    // When the text is too long for one line, it is broken at the last separator that lets it fit
    // the two-line label.
    void SetProperties(const std::string& text, const std::string& separator);

    Label* damageLabel = nullptr;
    Label* criticalLabel = nullptr;
    InfoPropertyLabels properties;
};

class InfoPanelAttribute : public MenuItem
{
public:
    InfoPanelAttribute(MenuComponents* components, MenuItem* parent, SpriteRef sprite);
    ~InfoPanelAttribute() override;

    void Draw(RenderContext& context) override;
    void SetAttribute(std::string_view icon, const std::string& text);

    Texture iconTexture;
    Label* label = nullptr;
    MenuItem* iconPanel = nullptr;
};

// Draws the texture centred on the item at the menus' texture scale, pixel-snapped.
void DrawCentredOn(RenderContext& context, const Texture& texture, const MenuItem& item, float alpha);

} // namespace qrn
