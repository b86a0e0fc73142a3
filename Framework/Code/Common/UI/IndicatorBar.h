#pragma once
// The strip of button prompts along the bottom of menus ("indicatorbar"): owners describe it as
// entries, the bar makes, sizes and places their buttons and draws its backgrounds and
// separators.

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/PlacedQuadCache.h"
#include "Framework/Code/Common/UI/IndicatorBarEntry.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class IndicatorBarButton;

// How the bar's background is drawn ("fill" attribute).
enum class IndicatorBarFill : int32_t
{
    Fill = 0,    // across the bar
    Minimal = 1, // behind each prompt
    None = 2,
};

class IndicatorBar : public MenuItem
{
public:
    IndicatorBar(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                 const SpriteRef& sprite);
    ~IndicatorBar() override;

    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    void LoadResources();
    void OnLanguageChanged() { dirty = true; }
    void SetEntry(const IndicatorBarEntry& entry, size_t index);
    void SetEntryOmitted(size_t index, bool omitted);
    void SetEntryHidden(size_t index, bool hidden);
    // Buttons for the entries when they changed; reused when the counts stay.
    void RebuildButtons();
    void ApplyEntry(const IndicatorBarEntry& entry, IndicatorBarButton& button);
    // The text the entry's button shows: its key localized, else its own text.
    static std::string EntryLabel(const IndicatorBarEntry& entry);
    // Sizes and places the buttons when the bar's rectangle moved.
    void Arrange();
    // The union of the visible buttons' screen rectangles; zero when none.
    fpRect GetButtonsBounds() const;

    IndicatorBarFill fillMode = IndicatorBarFill::Fill;
    bool centerButtons = false;
    bool backCrossIcon = false;
    bool centerGroup = false;
    fpVector2 hitPadding{0.0f, 0.0f};
    std::vector<IndicatorBarEntry> entries;
    std::vector<std::shared_ptr<IndicatorBarButton>> buttons;
    bool dirty = true;
    fpRect arrangedRect;
    Texture separator;
    Texture background;
    Texture barTop;
    Texture fillTexture;
    Texture cornerTexture;
    int32_t shownSmall = -1;
    int32_t shownPrompts = -1;
    float buttonPadding = 0.0f;
    float buttonSize = 70.0f;
    EventConnection languageConnection;

private:
    bool ShowsSmallButtons() const;
    void DrawBackgrounds(RenderContext& context, PackedColor tint);
    void DrawSeparators(RenderContext& context);

    // The separators' x positions, kept between frames so that a steady frame allocates nothing.
    std::vector<float> separatorScratch_;
    // The separators' quads as DrawSeparators last placed them, left to right.
    std::vector<PlacedQuadCache> separatorQuads_;
    // The stretched backgrounds' quads as DrawBackgrounds last placed them, in drawing order.
    std::vector<PlacedQuadCache> backgroundQuads_;
};

} // namespace qrn
