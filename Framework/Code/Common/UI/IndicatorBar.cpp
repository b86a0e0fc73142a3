/*
 * Turns a list of entries into a row of buttons and keeps that row in step with the entries and
 * with the bar's rectangle. The entry setters only store data and raise dirty; the next Update or
 * Draw rebuilds or refills the buttons, and Arrange then shares out the width. A rebuild clears
 * arrangedRect to ask for a new arrangement. Drawing runs from the backgrounds through the base
 * class to the separators, and it relies on the rebuild and the arrangement having run first.
 * Placed quads stay in member vectors between frames, one slot per drawing turn or position.
 */
#include "Framework/Code/Common/UI/IndicatorBar.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Graphics/PixelGrid.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/IndicatorBarButton.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

namespace {

constexpr const char* kBackCrossIcon = "Textures/IndicatorBar/indicatorbar_back_cross";
constexpr const char* kSeparatorName = "Textures/IndicatorBar/indicatorbar_separator";
constexpr const char* kBackgroundName = "Textures/IndicatorBar/bg";
constexpr const char* kBarTopName = "Textures/IndicatorBar/bar_top";
constexpr const char* kFillName = "Textures/IndicatorBar/bar_bg_fill";
constexpr const char* kCornerName = "Textures/IndicatorBar/bar_bg_corner";
// The strips along the bar's edges, and how close to a screen edge counts as on it.
constexpr float kStripHeight = 3.0f;
constexpr float kScreenEdgeMargin = 3.0f;
constexpr int32_t kTopLeftAnchor = 8;

// DrawStretched divides by the source size, so its callers ask this first. A picture of zero width
// or height counts as absent, like one with no physical texture.
bool HasPicture(const Texture& texture)
{
    return texture.physical && texture.rect.width > 0.0f && texture.rect.height > 0.0f;
}

// The whole picture stretched over the rectangle; mirrored flips it left to right.
void DrawStretched(QuadBatch& batch, PlacedQuadCache& cache, const Texture& texture, const fpRect& rect,
                   PackedColor color, bool mirrored = false)
{
    const fpRect& source = texture.rect;
    const float sx = rect.width / source.width;
    Matrix4 matrix = Matrix4::Scaling(mirrored ? -sx : sx, rect.height / source.height, 1.0f);
    // A negative x scale makes the picture run leftwards from its origin, so the origin has to sit
    // on the right edge. For a rectangle at x 190 and 10 wide, the picture's left side lands at
    // 200 and its right side at 190.
    matrix.m[12] = mirrored ? rect.x + rect.width : rect.x;
    matrix.m[13] = rect.y;
    cache.AddTransformed(batch, texture, matrix, source, color, fpVector2(0.0f, 0.0f), 0);
}

// An index outside the list falls back to the first view, and an empty list gives a default
// rectangle, so callers need no check of their own.
fpRect VisibleArea(int32_t viewIndex)
{
    const std::vector<ScreenView>& views = GetScreenViews();
    if (viewIndex >= 0 && static_cast<size_t>(viewIndex) < views.size())
        return views[viewIndex].visibleArea;
    return views.empty() ? fpRect() : views[0].visibleArea;
}

} // namespace

// Both attributes are read before LoadResources runs, because the options there may override the
// fill mode. A missing or unknown "fill" value means Fill.
IndicatorBar::IndicatorBar(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                           const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, kMenuItemNeverFocus)
{
    const std::string fill = description.GetAttribute("fill");
    fillMode = fill == "minimal" ? IndicatorBarFill::Minimal
               : fill == "no"    ? IndicatorBarFill::None
                                 : IndicatorBarFill::Fill;
    centerButtons = description.GetAttribute("buttonfill") == "center";
    LoadResources();
}

IndicatorBar::~IndicatorBar()
{
    // The connected callback captures this bar, so it is dropped before the members it works with.
    languageConnection.reset();
    buttons.clear();
    entries.clear();
}

void IndicatorBar::LoadResources()
{
    if (components != nullptr) {
        const UiOptions& options = components->options;
        // This wins over the "fill" attribute, since it runs after the constructor has read it.
        if (options.indicatorBarsForceBorders)
            fillMode = IndicatorBarFill::Fill;
        buttonSize = static_cast<float>(options.indicatorBarButtonSize);
        buttonPadding = options.indicatorBarDynamicButtonsPadding;
    }
    // Labels are localized when entries are applied to buttons, so a language change has to mark
    // the bar dirty for the new text to appear.
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        languageConnection = localization->LanguageChanged.Connect([this] { OnLanguageChanged(); });
    unselectable = true;
    if (components != nullptr && components->assets != nullptr) {
        TextureHandler& textures = GetTextureHandler(*components->assets);
        separator = textures.GetTexture(kSeparatorName);
        background = textures.GetTexture(kBackgroundName);
        barTop = textures.GetTexture(kBarTopName);
        fillTexture = textures.GetTexture(kFillName);
        cornerTexture = textures.GetTexture(kCornerName);
    }
}

bool IndicatorBar::ShowsSmallButtons() const
{
    return components != nullptr && components->options.showSmallIndicatorButtons;
}

// Writing past the end grows the list. With two entries, setting index 4 also creates default
// entries at 2 and 3, and these are prompts that are not omitted, so they take a share of the bar
// until they are set or omitted.
void IndicatorBar::SetEntry(const IndicatorBarEntry& entry, size_t index)
{
    if (index >= entries.size())
        entries.resize(index + 1);
    entries[index] = entry;
    dirty = true;
}

// An omitted entry gets no button and leaves no gap, unlike a hidden one, whose button keeps its
// place. An index past the end is ignored, and an unchanged value does not cause a rebuild.
void IndicatorBar::SetEntryOmitted(size_t index, bool omitted)
{
    if (index < entries.size() && entries[index].omitted != omitted) {
        entries[index].omitted = omitted;
        dirty = true;
    }
}

void IndicatorBar::SetEntryHidden(size_t index, bool hidden_)
{
    if (index < entries.size() && entries[index].hidden != hidden_) {
        entries[index].hidden = hidden_;
        dirty = true;
    }
}

std::string IndicatorBar::EntryLabel(const IndicatorBarEntry& entry)
{
    // The key has priority over the plain text. Without a localization handler the key itself is
    // shown.
    if (entry.textKey == nullptr || entry.textKey[0] == '\0')
        return entry.text;
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    return localization != nullptr ? localization->GetString(entry.textKey) : std::string(entry.textKey);
}

void IndicatorBar::ApplyEntry(const IndicatorBarEntry& entry, IndicatorBarButton& button)
{
    button.toggled = entry.toggled;
    // SetPrompt also resets the button's visual state and pulse, so applying an entry again ends a
    // running press effect.
    button.SetPrompt(entry.actionName, EntryLabel(entry), entry.promptAlignment);
    button.onActivate = entry.onActivate;
    button.onPressed = entry.onPressed;
    button.onReleased = entry.onReleased;
    button.disabled = entry.disabled;
    button.hidden = entry.hidden;
    button.hitMarginX = hitPadding.x;
    button.hitMarginY = hitPadding.y;
    // Without an override the button keeps the sound it already has.
    if (entry.activateSoundOverride)
        button.activateSound = *entry.activateSoundOverride;
}

// Counts of small buttons and prompts decide between refilling the present buttons in order and
// making new ones. The stored counts start at -1, so the first pass takes the second path even for
// an empty list.
void IndicatorBar::RebuildButtons()
{
    if (dirty) {
        dirty = false;
        int32_t prompts = 0;
        int32_t small = 0;
        // These pointers refer into entries, so the list must not be resized until the function is
        // done with them.
        std::vector<const IndicatorBarEntry*> shown;
        for (IndicatorBarEntry& entry : entries) {
            if (entry.omitted)
                continue;
            if (entry.kind == IndicatorBarKind::Prompt) {
                ++prompts;
            } else if (ShowsSmallButtons()) {
                ++small;
            } else {
                // The flag is written back to the owner's entry, so the entry stays omitted until
                // SetEntryOmitted or SetEntry clears it.
                entry.omitted = true;
                continue;
            }
            shown.push_back(&entry);
        }
        if (small == shownSmall && prompts == shownPrompts) {
            for (size_t i = 0; i < shown.size() && i < buttons.size(); ++i) {
                ApplyEntry(*shown[i], *buttons[i]);
                buttons[i]->PositionIndicator();
                buttons[i]->RefreshIndicator();
            }
        } else {
            shownSmall = small;
            shownPrompts = prompts;
            // The old buttons leave the parent before the list lets go of them; otherwise the bar
            // would still have them as children beside the new ones.
            for (const std::shared_ptr<IndicatorBarButton>& button : buttons)
                button->RemoveFromParent();
            buttons.clear();
            float x = 0.0f;
            for (const IndicatorBarEntry* entry : shown) {
                std::shared_ptr<IndicatorBarButton> button =
                    entry->kind == IndicatorBarKind::Back && backCrossIcon
                        ? IndicatorBarButton::Create(components, this, entry->kind, kBackCrossIcon, entry->peekInput)
                        : IndicatorBarButton::CreateForKind(components, this, entry->kind, entry->peekInput);
                button->anchor = kTopLeftAnchor;
                AddChild(button);
                buttons.push_back(button);
                // A provisional row at the buttons' own widths. Arrange replaces it below, unless
                // the bar's own rectangle still equals the default one.
                button->SetRectUnanchored(fpRect(x, 0.0f, button->layoutRect.width, button->layoutRect.height));
                x += button->layoutRect.width;
                ApplyEntry(*entry, *button);
            }
        }
        // Arrange returns early while the rectangle is unchanged, so forgetting the last one makes
        // it measure the new labels.
        arrangedRect = fpRect();
        Arrange();
    }
    // This is outside the dirty check so that a change of the bar's colour reaches the buttons on
    // each call, without a rebuild.
    const Color4 tint = GetColor();
    for (const std::shared_ptr<IndicatorBarButton>& button : buttons)
        button->colour = tint;
}

// Small buttons have a fixed width and prompts share one common width. Without centerButtons the
// prompts split what the icons leave: in a bar 1280 wide with two icons of 70 and four prompts,
// each prompt gets (1280 - 140) / 4 = 285.
void IndicatorBar::Arrange()
{
    if (screenRect.x == arrangedRect.x && screenRect.y == arrangedRect.y && screenRect.width == arrangedRect.width &&
        screenRect.height == arrangedRect.height)
        return;
    arrangedRect = screenRect;
    const float width = screenRect.width;
    const float height = screenRect.height;
    int32_t n = 0;
    int32_t s = 0;
    float maxWidth = 0.0f;
    for (const std::shared_ptr<IndicatorBarButton>& button : buttons) {
        if (button->kind == IndicatorBarKind::Prompt) {
            ++n;
            // The widest prompt sets the width for all of them in the centred layout.
            maxWidth = std::max(maxWidth, button->GetNaturalWidth() + buttonPadding);
        } else if (ShowsSmallButtons()) {
            ++s;
        }
    }
    const float icons = static_cast<float>(s) * buttonSize;
    float iconX = 0.0f;
    float promptX = width / 2 - static_cast<float>(n) * maxWidth / 2;
    // No prompts: nothing to share the bar among.
    float promptWidth = 0.0f;
    if (n > 0) {
        if (centerButtons) {
            float factor = 1.0f;
            // Centred prompts would run into the icons, so they start right after them and shrink
            // if the rest is too narrow. With width 1000, icons 140 and three prompts of 300,
            // promptX goes from 50 to 140, and the factor 860 / 900 brings each prompt to about
            // 286.7.
            if (icons > promptX) {
                promptX = icons;
                if (width - icons - static_cast<float>(n) * maxWidth < 0.0f)
                    factor = (width - icons) / (static_cast<float>(n) * maxWidth);
            }
            promptWidth = maxWidth * factor;
        } else {
            promptWidth = (width - icons) / static_cast<float>(n);
        }
    }
    // Centres icons and prompts as one block. When uncentred prompts fill the bar this comes to 0,
    // so it shows only with centerButtons or with no prompts at all.
    if (centerGroup)
        iconX = (width - (icons + static_cast<float>(n) * promptWidth)) / 2;
    const bool promptsApart = centerButtons && !centerGroup;
    for (const std::shared_ptr<IndicatorBarButton>& button : buttons) {
        const bool prompt = button->kind == IndicatorBarKind::Prompt;
        const float w = prompt ? promptWidth : buttonSize;
        // A reference, so that the step below advances whichever cursor was chosen. Prompts have
        // their own cursor only when they are centred apart from the icons; otherwise all buttons
        // follow one another in list order.
        float& cursor = prompt && promptsApart ? promptX : iconX;
        const fpRect rect(cursor, 0.0f, w, height);
        cursor += w;
        if (!NearlyEqualRects(rect, button->layoutRect))
            button->SetRectUnanchored(rect);
        // Done even when the layout rectangle stays the same, because the prompt is placed by the
        // screen rectangle, which moves along with the bar.
        button->PositionIndicator();
        button->RefreshIndicator();
    }
}

fpRect IndicatorBar::GetButtonsBounds() const
{
    fpRect result;
    bool any = false;
    for (const std::shared_ptr<IndicatorBarButton>& button : buttons) {
        if (button->hidden)
            continue;
        const fpRect& r = button->screenRect;
        // The first visible button is taken whole. Starting the union from the empty result would
        // stretch it to the origin.
        if (!any) {
            result = r;
            any = true;
            continue;
        }
        const float left = std::min(result.x, r.x);
        const float top = std::min(result.y, r.y);
        const float right = std::max(result.x + result.width, r.x + r.width);
        const float bottom = std::max(result.y + result.height, r.y + r.height);
        result = fpRect(left, top, right - left, bottom - top);
    }
    return result;
}

void IndicatorBar::Update(const FrameParams& params)
{
    RebuildButtons();
    // Returns at once if the rebuild has just arranged the buttons, but it is needed when only the
    // bar's rectangle has changed.
    Arrange();
    MenuItem::Update(params);
}

void IndicatorBar::DrawBackgrounds(RenderContext& context, PackedColor tint)
{
    QuadBatch& batch = *context.quadBatch;
    const fpRect& r = screenRect;
    // Each stretched picture keeps its quad in the place of its turn to draw.
    size_t drawn = 0;
    // Growing the vector may move its elements, so a returned reference is good only until the
    // next call. Each one is used up within a single DrawStretched call.
    const auto nextQuad = [this, &drawn]() -> PlacedQuadCache& {
        if (backgroundQuads_.size() <= drawn)
            backgroundQuads_.resize(drawn + 1);
        return backgroundQuads_[drawn++];
    };
    if (fillMode == IndicatorBarFill::Fill) {
        if (HasPicture(background))
            DrawStretched(batch, nextQuad(), background, r, tint);
        if (HasPicture(barTop)) {
            DrawStretched(batch, nextQuad(), barTop, fpRect(r.x, r.y, r.width, kStripHeight), tint);
            const fpRect visible = VisibleArea(context.viewIndex);
            // The lower strip is left out where the bar reaches the bottom of the visible area.
            // With the area ending at 720, a bar ending at 720 has none, while one ending at 700
            // leaves 20, more than the margin, and gets it.
            if (visible.y + visible.height - (r.y + r.height) > kScreenEdgeMargin)
                DrawStretched(batch, nextQuad(), barTop,
                              fpRect(r.x, r.y + r.height - kStripHeight, r.width, kStripHeight), tint);
        }
    } else if (fillMode == IndicatorBarFill::Minimal && HasPicture(fillTexture) && HasPicture(cornerTexture)) {
        for (const std::shared_ptr<IndicatorBarButton>& button : buttons) {
            if (button->hidden || button->actionName.empty())
                continue;
            const fpRect& b = button->screenRect;
            const float corner = cornerTexture.rect.width;
            // The middle is drawn only if the two corners leave room for it. With corners of 10, a
            // button 200 wide gets a middle of 180 starting 10 from its left.
            if (b.width - 2 * corner > 0.0f)
                DrawStretched(batch, nextQuad(), fillTexture, fpRect(b.x + corner, b.y, b.width - 2 * corner, b.height),
                              tint);
            DrawStretched(batch, nextQuad(), cornerTexture, fpRect(b.x, b.y, corner, b.height), tint);
            DrawStretched(batch, nextQuad(), cornerTexture, fpRect(b.x + b.width - corner, b.y, corner, b.height), tint,
                          true);
        }
    }
}

void IndicatorBar::DrawSeparators(RenderContext& context)
{
    if (!HasPicture(separator) || fillMode == IndicatorBarFill::Minimal)
        return;
    const fpRect visible = VisibleArea(context.viewIndex);
    const float viewLeft = visible.x;
    const float viewRight = visible.x + visible.width;
    const auto nearEdge = [&](float x) {
        return std::abs(x - viewLeft) < kScreenEdgeMargin || std::abs(x - viewRight) < kScreenEdgeMargin;
    };
    const fpRect& r = screenRect;
    // Left to right, each position once.
    std::vector<float>& positions = separatorScratch_;
    positions.clear();
    const float left = r.x;
    const float right = r.x + r.width;
    // The bar's own ends are marked unless it spans the whole visible width; a single end at a
    // screen edge is still dropped in the loop below.
    if (!(nearEdge(left) && nearEdge(right))) {
        positions.push_back(left);
        positions.push_back(right);
    }
    for (const std::shared_ptr<IndicatorBarButton>& button : buttons) {
        if (button->hidden)
            continue;
        positions.push_back(button->screenRect.x);
        positions.push_back(button->screenRect.x + button->screenRect.width);
    }
    std::sort(positions.begin(), positions.end());
    // Neighbouring buttons share an edge, which is entered twice. The duplicates are adjacent only
    // after sorting, so the sort has to come first.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (separatorQuads_.size() < positions.size())
        separatorQuads_.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        const float x = positions[i];
        if (nearEdge(x))
            continue;
        const fpVector2 at = SnapToPixel(fpVector2(x - separator.rect.width / 2, r.y));
        // The slot goes by position index, counting skipped ones, so in a steady layout each
        // separator finds its own quad again.
        separatorQuads_[i].Add(*context.quadBatch, separator, at, PackedColor::White());
    }
}

void IndicatorBar::Draw(RenderContext& context)
{
    // This comes before the hidden check, so the buttons and their bounds stay up to date while
    // the bar is not drawn.
    RebuildButtons();
    Arrange();
    if (hidden)
        return;
    if (context.quadBatch != nullptr)
        DrawBackgrounds(context, GetPackedColor());
    MenuItem::Draw(context);
    if (context.quadBatch != nullptr)
        DrawSeparators(context);
}

} // namespace qrn
