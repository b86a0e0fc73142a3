/*
 * Turns a name into a filled information panel. Show tries the name as a crew member, a weapon and
 * then any other item, and falls back to the empty misc panel. The step that knows the name
 * gathers the texts, hands them to its panel and calls Present, which makes that panel current.
 * shownName and comparisonName hold the last request, so that repeating it does not restart the
 * intro. Placeholders go the same way, with their text key kept as the shown name.
 */
#include "Game/Hud/Menus/InfoScreen.h"

#include <cmath>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Hud/Menus/InfoCrewStats.h"
#include "Game/Hud/Menus/InfoPanel.h"
#include "Game/Hud/Menus/InfoPanelCrew.h"
#include "Game/Hud/Menus/ItemInfoTexts.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"

namespace qrn {

namespace {

fpRect ScreenRect()
{
    const ScreenView* view = FindScreenView(0);
    return view != nullptr ? fpRect(0.0f, 0.0f, view->virtualWidth, view->virtualHeight) : fpRect();
}

std::string Text(const mapped_const_string_ref& text)
{
    return std::string(text.c_str());
}

} // namespace

InfoScreen::InfoScreen(MenuComponents* components_, GameSession* session_)
    : MenuItem(ScreenRect(), components_, nullptr, MenuItemDescription(), SpriteRef()), session(session_)
{
    // The panels are made once and refilled for every name, so whatever a panel showed before
    // stays in it until it is overwritten or cleared.
    crewPanel = std::make_shared<InfoPanelCrew>("info_crew", components_, session_);
    weaponPanel = std::make_shared<InfoPanelWeapon>("info_weapon", components_);
    utilityPanel = std::make_shared<InfoPanelUtility>("info_utility", components_);
    miscPanel = std::make_shared<InfoPanelMisc>("info_misc", components_);
    currentPanel = miscPanel;
    // Forced, because both remembered names are still empty and equal to the arguments; without it
    // Show would return before filling any panel.
    Show(std::string(), std::string(), true);
    // The background is optional: when the definition, its texture name or the asset handler is
    // missing, no texture is fetched and Draw leaves the background out.
    const MenuDefinition* menus = TableOf<MenuDefinition>().Find("default");
    if (menus != nullptr && !menus->BackgroundTop.empty() && components_ != nullptr && components_->assets != nullptr)
        background = GetTextureHandler(*components_->assets).GetTexture(menus->BackgroundTop.c_str());
}

InfoScreen::~InfoScreen() = default;

void InfoScreen::Present(const std::shared_ptr<InfoPanel>& panel)
{
    currentPanel = panel;
    panel->PlaySegment(false, "intro");
}

void InfoScreen::Show(const std::string& name, const std::string& comparison, bool force)
{
    if (!force && name == shownName && comparison == comparisonName)
        return;
    // Stored before the lookups, because ShowWeapon reads comparisonName and ShowCrew may call
    // Show again with empty names.
    shownName = name;
    comparisonName = comparison;
    // The order decides which meaning wins when a name is known in more than one place. True means
    // the name was dealt with, not that a new panel is up: a weapon without its projectile also
    // ends the search here.
    if (ShowCrew(name) || ShowWeapon(name) || ShowItem(name))
        return;
    ShowEmpty();
}

void InfoScreen::ShowEmpty()
{
    miscPanel->SetInfo(ItemRarity{}, std::string(), std::string(), std::string(), std::string(), 0);
    Present(miscPanel);
}

bool InfoScreen::ShowCrew(const std::string& name)
{
    const Persistent* campaign = session != nullptr ? session->persistent.get() : nullptr;
    if (campaign == nullptr)
        return false;
    const auto member = campaign->Crew.find(name);
    if (member == campaign->Crew.end())
        return false;
    const std::optional<CrewStats> stats = ComposeCrewStats(*campaign, name, member->second);
    if (!stats) {
        // Not forced: the empty names only now become the shown ones.
        Show(std::string(), std::string());
        // True keeps the outer Show from looking the same name up as a weapon or item after the
        // empty panel has been presented.
        return true;
    }
    const PersonaDefinition* persona = member->second.Persona;
    std::string displayName;
    if (persona != nullptr) {
        // The full name is preferred and the plain one is the fallback. With neither, displayName
        // stays empty and no empty key is looked up.
        const mapped_const_string_ref& key =
            persona->LocalizedFullNameId.empty() ? persona->LocalizedNameId : persona->LocalizedFullNameId;
        if (!key.empty())
            displayName = Localize(key.c_str());
    }
    // Taking a pointer to the field keeps the check for a missing persona in one place; without a
    // persona each of these texts is empty.
    const auto text = [persona](mapped_const_string_ref PersonaDefinition::*field) {
        return persona != nullptr ? Text(persona->*field) : std::string();
    };
    crewPanel->SetInfo(ItemRarity{}, displayName, text(&PersonaDefinition::LocalizedClassId),
                       text(&PersonaDefinition::LocalizedDescriptionId), text(&PersonaDefinition::InfoPortrait), 0);
    // SetInfo and SetStats do not receive the member's key, so it is set here; otherwise
    // OpenSubMenu would open the abilities of the member shown before.
    crewPanel->memberName = name;
    crewPanel->SetStats(*stats);
    Present(crewPanel);
    return true;
}

bool InfoScreen::ShowWeapon(const std::string& name)
{
    const WeaponDefinition* weapon = WeaponDefinition::Find(name);
    if (weapon == nullptr)
        return false;
    const ProjectileDefinition* projectile = ProjectileDefinition::Find(weapon->Projectile.c_str());
    // A weapon without its projectile leaves the screen as it was.
    if (projectile == nullptr)
        return true;
    // A weapon is not compared with itself: when both names are equal, other is null and the
    // figures are made without a comparison.
    const WeaponDefinition* other = comparisonName != name ? WeaponDefinition::Find(comparisonName) : nullptr;
    const WeaponFigureTexts figures = WeaponFigures(*weapon, other);
    weaponPanel->SetInfo(ItemRarityOf(*weapon), ItemDisplayName(*weapon), Text(weapon->LocalizedClassId),
                         Text(weapon->LocalizedDescriptionId), Text(weapon->Portrait), ItemSellPrice(*weapon));
    weaponPanel->SetDamage(figures.damage, figures.critical);
    weaponPanel->SetProperties(WeaponPropertyText(*weapon, *projectile), kPropertySeparator);
    Present(weaponPanel);
    return true;
}

bool InfoScreen::ShowItem(const std::string& name)
{
    // Shared by the item kinds below. The display name and the value are passed in because they
    // differ by kind: hats and loot give a value of 0, and loot may carry an amount of money in
    // its name.
    const auto fill = [this](InfoPanel& panel, const ItemDefinition& item, const std::string& displayName,
                             int32_t value) {
        panel.SetInfo(ItemRarityOf(item), displayName, Text(item.LocalizedClassId), Text(item.LocalizedDescriptionId),
                      Text(item.Portrait), value);
    };
    if (const UtilityDefinition* utility = UtilityDefinition::Find(name)) {
        fill(*utilityPanel, *utility, ItemDisplayName(*utility), ItemSellPrice(*utility));
        utilityPanel->SetProperties(UtilityPropertyText(*utility));
        Present(utilityPanel);
        return true;
    }
    if (const TreasureDefinition* treasure = TreasureDefinition::Find(name)) {
        fill(*miscPanel, *treasure, ItemDisplayName(*treasure), ItemSellPrice(*treasure));
        Present(miscPanel);
        return true;
    }
    if (const HatDefinition* hat = HatDefinition::Find(name)) {
        fill(*miscPanel, *hat, ItemDisplayName(*hat), 0);
        Present(miscPanel);
        return true;
    }
    if (const LootDefinition* loot = LootDefinition::Find(name)) {
        std::string displayName = ItemDisplayName(*loot);
        // Loot with money shows the amount inside its name, scaled by difficulty and cut towards
        // zero: 25 at a multiplier of 1.5 gives 37.5 and is shown as 37. Without a session the
        // multiplier is 1.
        if (loot->Money != 0) {
            const double multiplier = session != nullptr ? session->GetDifficultyDefinition().MoneyMultiplier : 1.0;
            const auto money = static_cast<int64_t>(std::trunc(loot->Money * multiplier));
            displayName = FormatLocalized(loot->LocalizedNameId.c_str(), std::to_string(money));
        }
        fill(*miscPanel, *loot, displayName, 0);
        Present(miscPanel);
        return true;
    }
    return false;
}

void InfoScreen::ShowPlaceholder(const std::shared_ptr<InfoPanel>& panel, const char* nameKey,
                                 const char* descriptionKey, const char* picture)
{
    // Keeping the key as the shown name lets the callers below skip a placeholder that is already
    // up, while a later Show with a real name differs from it and replaces it.
    shownName = nameKey;
    comparisonName.clear();
    // The name is handed over as finished text but the description as a key, so only the name is
    // localized here.
    panel->SetInfo(ItemRarity{}, Localize(nameKey), std::string(), descriptionKey, picture, 0);
    Present(panel);
}

void InfoScreen::ShowPlaceholderCrew()
{
    if (shownName == "placeholder_character_name")
        return;
    ShowPlaceholder(crewPanel, "placeholder_character_name", "placeholder_character_desc", kPlaceholderPortrait);
    // The crew panel may still hold the figures of an earlier member, which SetInfo has no
    // arguments for; this blanks them and hides the experience icons.
    crewPanel->ClearStats();
    // Nobody is shown: the ability prompt must not reach the member shown before.
    crewPanel->memberName.clear();
}

void InfoScreen::ShowPlaceholderUtility()
{
    // The three placeholders on the misc panel share one picture, so the remembered key is what
    // tells them apart.
    if (shownName != "placeholder_utility_name")
        ShowPlaceholder(miscPanel, "placeholder_utility_name", "placeholder_utility_desc", kPlaceholderEmptySlot);
}

void InfoScreen::ShowPlaceholderHat()
{
    if (shownName != "placeholder_hat_name")
        ShowPlaceholder(miscPanel, "placeholder_hat_name", "placeholder_hat_desc", kPlaceholderEmptySlot);
}

void InfoScreen::ShowPlaceholderEmptySlot()
{
    if (shownName != "placeholder_emptyslot_name")
        ShowPlaceholder(miscPanel, "placeholder_emptyslot_name", "placeholder_emptyslot_desc", kPlaceholderEmptySlot);
}

void InfoScreen::SetHolderPortrait(const std::optional<std::string>& crewName)
{
    if (!currentPanel)
        return;
    // The portrait goes to whichever panel is current now, so this call belongs after the Show
    // that chooses the panel.
    const PersonaDefinition* persona = crewName ? PersonaDefinition::Find(*crewName) : nullptr;
    currentPanel->SetPortrait(persona != nullptr ? std::string_view(persona->Icon.c_str()) : std::string_view());
}

bool InfoScreen::HandleInput(UserInput& input)
{
    // The current panel's answer is final; the base item sees the input only when there is no
    // panel.
    if (currentPanel)
        return currentPanel->HandleInput(input);
    if (hidden)
        return false;
    return MenuItem::HandleInput(input);
}

void InfoScreen::Update(const FrameParams& params)
{
    if (currentPanel)
        currentPanel->Update(params);
    // The base update runs whether or not the panel has a sub menu open.
    MenuItem::Update(params);
}

void InfoScreen::Draw(RenderContext& context)
{
    // An open sub menu takes the whole area: the background and the base item are left out, and
    // the panel's Draw passes on to the menu. Both are also limited to view 0, the view the
    // screen's rectangle was measured from, while the panel is drawn for every context.
    const bool subMenu = currentPanel && currentPanel->HasSubMenu();
    if (!subMenu && context.viewIndex == 0) {
        if (background.physical && context.quadBatch != nullptr) {
            const fpRect& area = screenRect;
            // The position is the middle of the area and the origin the middle of the texture, so
            // the picture is centred at its own size. In an area 1920 wide starting at 0, a
            // texture 1000 wide is placed at 960 with origin 500 and begins at 460.
            context.quadBatch->AddScaled(background, {1.0f, 1.0f},
                                         {area.x + area.width * 0.5f, area.y + area.height * 0.5f},
                                         Color4{1.0f, 1.0f, 1.0f, 1.0f}.ToPremultipliedRGBA8(),
                                         {background.rect.width * 0.5f, background.rect.height * 0.5f});
        }
        MenuItem::Draw(context);
    }
    if (currentPanel)
        currentPanel->Draw(context);
}

} // namespace qrn
