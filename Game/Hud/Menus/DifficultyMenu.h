#pragma once
// The choice of a difficulty before a new game, in the front end (mode 0) and in a running game
// (mode 1): a list of the visible difficulties with the focused one's details beside it.
// Confirming reports the focused difficulty's name; the opener closes the menu.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class DifficultyDefinition;
class DifficultyMenuSub;
class ProfileScrollArea;

class DifficultyMenu : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_difficulty";
    static constexpr const char* kList = "profilescrollarea_difficulties";
    static constexpr const char* kSlotLayout = "difficulty_slot";
    // The gap above the first slot.
    static constexpr float kListTop = 37.0f;

    // currentName is pre-selected; an unknown or hidden one selects the first entry.
    DifficultyMenu(MenuComponents* components, bool canGoBack, int32_t mode, const std::string& currentName);
    ~DifficultyMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // A slot at that row of the list; activating it calls activation.
    void AddDifficultyButton(const DifficultyDefinition& definition, int32_t row, std::function<void()> activation);
    // A press on the focused slot confirms; on another only the focus moves there.
    void OnDifficultyButton(int32_t row);
    void Confirm();
    void Back();
    // The focused row's difficulty name; empty when no row is focused.
    std::string FocusedName() const;

    std::function<void(const std::string&)> chosen;
    std::function<void()> back;
    ProfileScrollArea* list = nullptr;
    std::shared_ptr<DifficultyMenuSub> details;
    bool canGoBack = false;
    int32_t mode = 0;
    std::vector<std::string> names;
    int32_t lastShownIndex = -1;
};

} // namespace qrn
