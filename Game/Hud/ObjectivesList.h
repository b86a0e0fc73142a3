#pragma once
// The HUD's list of the battle's active objectives: one line per objective with its icon and
// progress, the newest lowest. Lines slide into place when the list changes; a line being removed
// fades out over the end of its removal time and then leaves. While someone asks every frame,
// the whole list fades away.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class ObjectiveEntryItem;

class ObjectivesList : public MenuItem
{
public:
    // A cleared objective's line stays this long; it fades over the last fifth of it.
    static constexpr float kRemovalSeconds = 1.25f;
    static constexpr float kRemovalFadeShare = 0.2f;
    static constexpr float kSlideSeconds = 0.3f;
    // New lines come in from this far below the list's top.
    static constexpr float kDropOffset = 80.0f;
    // The list's fade per second.
    static constexpr float kFadeRate = 4.0f;

    struct Entry
    {
        std::shared_ptr<ObjectiveEntryItem> item;
        std::int32_t key = 0;
        std::int32_t index = 0;
        std::int32_t progress = 0;
        std::int32_t count = 0;
        float removalTimer = 0.0f;
        bool removing = false;
        // From 1 down to 0 over a slide.
        float slideTimer = 1.0f;
        fpVector2 slideStart{0.0f, 0.0f};
        fpVector2 slideTarget{0.0f, 0.0f};
        Texture icon;
        std::string descriptionKey;
        std::string name;
    };

    ObjectivesList(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                   const SpriteRef& sprite);
    ~ObjectivesList() override;

    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // The line of that key or objective name takes the new values (laid out again only when they
    // changed); without one, a new line is added unless the objective is already complete.
    void AddOrUpdate(std::int32_t key, const std::string& objectiveName, const std::string& descriptionKey,
                     const std::string& iconName, std::int32_t progress, std::int32_t count);
    // Every line of that objective not already leaving starts its removal of that many seconds.
    void RequestRemoval(std::string_view objectiveName, float seconds = kRemovalSeconds);
    // Fades the list out this frame; asked for again every frame to keep it away.
    void RequestHide() { hideRequest = true; }
    // The centre of the line's text; false when no line has that objective name.
    bool GetEntryCentre(std::string_view objectiveName, fpVector2& centre) const;
    Entry* FindEntry(std::string_view objectiveName);
    // The eased share of a slide done at that timer (1 at the start, 0 at the end).
    static float SlideShare(float slideTimer);
    // How opaque a line is at that removal time: 1 until the last fifth, then down to 0.
    static float RemovalAlpha(float removalTimer);

    std::vector<Entry> entries;
    // The list's screen rectangle at the last layout of its lines.
    fpRect laidOutRect;
    bool hideRequest = false;
    float alpha = 0.0f;
    EventConnection languageConnection;

private:
    void LayoutEntry(Entry& entry, std::int32_t index);
    void LayoutAll();
    // Moves the line along its slide as far as its timer says.
    static void PlaceAlongSlide(Entry& entry);
};

} // namespace qrn
