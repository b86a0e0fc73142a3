#pragma once
// An item that shows a localized (optionally formatted) or literal text in its rectangle. The
// laid-out glyphs are rebuilt only when the text, the language or the size changed; a move
// shifts the existing layout, and a frame that changes nothing copies the quads it placed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/format/format_fwd.hpp>
#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/TextQuadCache.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Font;
class TextSettingsDefinition;

// Shown instead of a formatted text that has fewer arguments than it asks for.
inline constexpr const char* kLabelMissingArgs = "<MISSING ARGS>";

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

class Label : public MenuItem
{
public:
    // Reads "text" (a key), "font", "textalign" and "settings" (a text settings entry).
    Label(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description, const SpriteRef& sprite,
          int32_t constructionFlags = 0);
    ~Label() override;

    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // A localization key; drops any literal text.
    void SetTextKey(const std::string& key);
    // A text shown as it is: never localized, never formatted.
    void SetText(const std::string& text);
    // Argument index 0 fills "%1%".
    void SetArgument(size_t index, const std::string& value);
    // Of the current layout, moved with the label; zero without one.
    fpRect GetTextBounds();
    // Makes the layout current: moved when only the position changed, rebuilt when marked dirty.
    void UpdateTextLayout();
    std::string BuildText() const;
    void OnLanguageChanged();

    bool layoutDirty = true;
    fpRect laidOutRect;
    const Font* font = nullptr; // null draws nothing
    int32_t alignment = 0;
    int32_t layoutMode = 0;
    PackedColor textColor = PackedColor::White();
    std::optional<std::string> literalText;
    std::string textKey;
    std::vector<std::string> arguments;
    std::unique_ptr<boost::format> format; // made when the key's text holds a "%"
    float baseScale = 1.0f;
    float minScale = 1.0f;
    int32_t scaleAttempts = 0;
    boost::intrusive_ptr<TextLayout> layout;
    Matrix4 textTransform;
    TextQuadCache textQuads; // the layout's quads while it, the transform and the colour stay
    EventConnection languageConnection;
    bool textOverflow = false; // the last layout reported a missing glyph or a text that does not fit

    // A format of the text, or none when it is no valid format (a lone "%" is plain text).
    static std::unique_ptr<boost::format> MakeFormat(const std::string& text);
    // The key's localized text as a format when it holds a "%"; none otherwise.
    static std::unique_ptr<boost::format> FormatOfKey(const std::string& key);
    // Shows the key instead of any literal text; false, changing nothing else, when the key is
    // already shown. Texts that take "%1%" arguments get their format.
    static bool ApplyTextKey(const std::string& key, std::optional<std::string>& literal, std::string& textKey,
                             bool& dirty, std::unique_ptr<boost::format>& format);
    // The literal, else the format filled with the arguments, else the key's localized text.
    static std::string ComposeText(const std::optional<std::string>& literal, const boost::format* format,
                                   const std::vector<std::string>& arguments, const std::string& key);
};

} // namespace qrn
