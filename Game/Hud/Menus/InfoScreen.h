#pragma once
// The large information area the item, loadout, shop and loot menus place beside their content:
// given the name of a thing it picks one of four panels, fills it and plays its "intro". It owns
// the panels; menus share the screen.
#include <memory>
#include <optional>
#include <string>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class GameSession;
class InfoPanel;
class InfoPanelCrew;
class InfoPanelMisc;
class InfoPanelUtility;
class InfoPanelWeapon;

class InfoScreen : public MenuItem
{
public:
    static constexpr const char* kPlaceholderPortrait = "Textures/InfoPortraits/PlaceHolders/character";
    static constexpr const char* kPlaceholderEmptySlot = "Textures/InfoPortraits/PlaceHolders/emptyslot";

    // The session may be null (no campaign: no crew and the base money of loot entries).
    InfoScreen(MenuComponents* components, GameSession* session);
    ~InfoScreen() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // Nothing happens when both names are the shown ones, unless forced.
    void Show(const std::string& name, const std::string& comparison = std::string(), bool force = false);
    // The portrait of the persona of that crew member on the current panel; none clears it.
    void SetHolderPortrait(const std::optional<std::string>& crewName);
    void ShowPlaceholderCrew();
    void ShowPlaceholderUtility();
    void ShowPlaceholderHat();
    void ShowPlaceholderEmptySlot();

    InfoPanel* GetCurrentPanel() const { return currentPanel.get(); }

    GameSession* session = nullptr;
    Texture background;
    std::shared_ptr<InfoPanel> currentPanel;
    std::string shownName;
    std::string comparisonName;
    std::shared_ptr<InfoPanelCrew> crewPanel;
    std::shared_ptr<InfoPanelWeapon> weaponPanel;
    std::shared_ptr<InfoPanelUtility> utilityPanel;
    std::shared_ptr<InfoPanelMisc> miscPanel;

private:
    // Makes the panel current and plays its "intro" once.
    void Present(const std::shared_ptr<InfoPanel>& panel);
    // The misc panel with every text empty.
    void ShowEmpty();
    void ShowPlaceholder(const std::shared_ptr<InfoPanel>& panel, const char* nameKey, const char* descriptionKey,
                         const char* picture);
    // A member of the campaign's crew; false when the name is none.
    bool ShowCrew(const std::string& name);
    bool ShowWeapon(const std::string& name);
    bool ShowItem(const std::string& name);
};

} // namespace qrn
