#pragma once
// The loot a mission brought home, in a row that slides in from the right. Closed entries (bags
// and chests) open one at a time after a delay, with a sound, an effect, a shake and a flash as
// strong as the best thing inside; an opened container becomes its first content and the rest of
// it joins the row beside it, and money inside is credited as it opens. The menu lets the player
// leave only once every entry is open and was looked at; "skip" opens everything at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class IndicatorBar;
class InfoScreen;
class IngameEffects;
class LootMenuItem;
class LootScrollArea;
class ParticleManager;
class StatusBar;
class World;
struct LootList;
struct LootListEntry;

class LootMenu : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "loot_bottom";
    static constexpr const char* kRow = "lootscrollarea_loot";
    static constexpr const char* kStatus = "statusbar_top";
    static constexpr const char* kBar = "indicatorbar_bot";
    static constexpr const char* kParticleFile = "Effects/ui.pe";
    static constexpr const char* kSkipAction = "skip";
    static constexpr const char* kSkipEffect = "open_loot_resource";
    static constexpr const char* kSkipSound = "open_bag";
    // Between the centres of neighbouring items.
    static constexpr float kItemSpacing = 400.0f;
    // The row starts this share of its width to the right of its place.
    static constexpr float kSlideInShare = -0.55f;
    static constexpr float kPopSeconds = 0.15f;
    // How far the row shakes at the start of a shake.
    static constexpr float kShakeDistance = 50.0f;
    // The fade of the flash holds full strength for this share of its time.
    static constexpr float kFadeHoldShare = 0.2f;
    // The bar's entries.
    static constexpr size_t kBackEntry = 0;
    static constexpr size_t kAcceptEntry = 1;

    LootMenu(MenuComponents* components, std::shared_ptr<LootList> loot);
    ~LootMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    // Closes only when done; otherwise the status bar says what is left.
    void RequestClose() override;

    // Inserts an item for the entry at that place of the row (clamped into it); the items from
    // there on move one place right.
    std::shared_ptr<LootMenuItem> AddItem(LootListEntry* entry, size_t index);
    LootMenuItem* FocusedItem() const;
    LootMenuItem* ItemAt(size_t index) const;
    size_t ItemCount() const;
    // Plays the item's opening: its sound and effect now, the opening itself after the delay.
    void StartOpen(LootMenuItem& item);
    // Opens the item at once: a container becomes its first content, the others join the row
    // after it, and the money of every content entry is credited (once for each entry).
    void OpenItem(LootMenuItem& item);
    // Opens every closed item, and what opening them reveals, and marks every item examined.
    void OpenAll();
    void RefreshDone();
    void UpdateStatus();
    // "loot_open": opens the focused item while it is closed, else leaves once done.
    void OnAccept();
    bool IsOpening() const { return openDelay > 0.0f; }
    // The colour over the whole screen this frame: the darkening while an item is about to open
    // (only when the screen flashes), then the fading flash; none when nothing is drawn.
    std::optional<PackedColor> OverlayColor(bool flashScreen) const;

    MenuComponents* menuComponents = nullptr;
    World* world = nullptr;
    bool closeAttempted = false;
    bool done = false;
    float openDelay = 0.0f;
    float openDelayLength = 0.0f;
    float shakeTime = 0.0f;
    float shakeLength = 0.0f;
    float flashTime = 0.0f;
    float fadeTime = 0.0f;
    float fadeLength = 0.0f;
    PackedColor flashColor{255, 255, 255, 255};
    std::shared_ptr<InfoScreen> infoScreen;
    std::shared_ptr<LootList> loot;
    std::unique_ptr<IngameEffects> effects;
    std::unique_ptr<ParticleManager> particles;
    LootScrollArea* row = nullptr;
    StatusBar* statusBar = nullptr;
    IndicatorBar* bar = nullptr;
    LootMenuItem* lastFocused = nullptr;

private:
    // Adds the entry's money to the campaign unless it was credited already.
    void CreditMoney(LootListEntry& entry);
    // Puts the items from that place on where their place in the row says.
    void PlaceItems(size_t from);
    void SetAcceptHidden(bool hidden);
    void PlaySound(const char* cue);
};

} // namespace qrn
