#pragma once
// The front end's choice of one of the three profile slots: each slot shows its campaign's header,
// play time and difficulty; the player plays a slot or erases the campaign kept in it.
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class IndicatorBar;
class ProfileSaves;
class ProfileScrollArea;
class ProfileSlot;
class SystemComponents;
struct ProfileSaveSlot;

class ProfileMenu : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/main_menus";
    static constexpr const char* kRoot = "menu_profile";
    static constexpr const char* kList = "profilescrollarea_profiles";
    static constexpr const char* kSlotLayout = "profile_slot";
    static constexpr int32_t kSlots = 3;
    // The yes of the erase question stays locked this long.
    static constexpr float kEraseLockSeconds = 2.0f;
    // The indicator bar's entries.
    static constexpr size_t kBackEntry = 0;
    static constexpr size_t kEraseEntry = 1;
    static constexpr size_t kSelectEntry = 2;

    // The system's profile store must be the game's ProfileSaves; logoHidden is not used here.
    ProfileMenu(MenuComponents* components, bool* logoHidden, SystemComponents* system);
    ~ProfileMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    void Back();
    void AddSlot(int32_t index);
    void FillSlot(const ProfileSaveSlot& record, ProfileSlot& button, int32_t index);
    // Only the focused slot is selected: it becomes the current profile.
    void SelectSlot(int32_t index);
    void ConfirmErase();
    void OnEraseAnswer(int answer);
    void EraseSlot(int32_t index);
    // Puts the list on the main menu's column.
    void PlaceList();
    void OnAcceptPrompt();
    // The slot buttons in slot order.
    const std::vector<std::shared_ptr<ProfileSlot>>& GetSlots() const { return slots_; }

    std::function<void()> chosen;
    std::function<void()> back;
    std::vector<EventConnection> answerConnections;
    SystemComponents* system = nullptr;
    bool* logoHidden = nullptr;
    std::bitset<kSlots> hasCampaign;
    IndicatorBar* bar = nullptr;
    ProfileScrollArea* list = nullptr;
    int32_t pendingErase = -1;

private:
    ProfileSaves& Profiles() const;
    int32_t FocusedSlot() const;
    // A popup waits for an answer: the menu's own input is not the one taken.
    static bool PopupOpen();

    ProfileSaves* profiles_ = nullptr;
    std::vector<std::shared_ptr<ProfileSlot>> slots_;
};

// The x of the main menu's column centre in a menu rectangle starting at x of width w: half the
// width, moved right by up to 500 (keeping 300 from the centre) when the menus use dynamic width.
float MenuColumnCentre(float x, float width, bool dynamicWidth);

} // namespace qrn
