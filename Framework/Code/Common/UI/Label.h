#pragma once
// An item that shows a localized (optionally formatted) or literal text in its rectangle. The
// laid-out glyphs are rebuilt only when the text, the language or the size changed; a move
// shifts the existing layout, and a frame that changes nothing copies the quads it placed.

#include <cstdint>
#include <optional>
#include <string>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Graphics/TextQuadCache.h"
#include "Framework/Code/Common/UI/TextItem.h"

namespace qrn {

class Font;
class TextSettingsDefinition;

// What a text item reads from its layout name: "text" (a key), "font", "textalign" and
// "settings" (a text settings entry, whose font wins).
struct LabelStyle
{
    static LabelStyle Read(const MenuComponents* components, const MenuItemDescription& description);

    std::string textKey;
    const Font* font = nullptr;
    std::optional<int32_t> alignment;
    const TextSettingsDefinition* settings = nullptr;
};

class Label : public TextItem
{
public:
    // Reads "text" (a key), "font", "textalign" and "settings" (a text settings entry).
    Label(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description, const SpriteRef& sprite,
          int32_t constructionFlags = 0);
    ~Label() override;

    // A localization key; drops any literal text.
    void SetTextKey(const std::string& key);
    // A text shown as it is: never localized, never formatted.
    void SetText(const std::string& text);
    // Argument index 0 fills "%1%".
    void SetArgument(size_t index, const std::string& value);
    // Of the current layout, moved with the label; zero without one.
    fpRect GetTextBounds();
    void OnLanguageChanged();

    PackedColor textColor = PackedColor::White();
    float baseScale = 1.0f;
    float minScale = 1.0f;
    int32_t scaleAttempts = 0;
    TextQuadCache textQuads; // the layout's quads while it, the transform and the colour stay
    EventConnection languageConnection;
    bool textOverflow = false; // the last layout reported a missing glyph or a text that does not fit

protected:
    void Relayout(const fpRect& rect) override;
    bool ShiftsOnMove() const override { return true; }
    void DrawText(QuadBatch& batch, PackedColor color) override;
};

} // namespace qrn
