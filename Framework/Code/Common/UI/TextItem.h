#pragma once
// What the text items (Label, ComplexLabel) share: a text given as a key (localized, optionally
// formatted with arguments) or literally, laid out in the item's rectangle with a font, and drawn
// in the item's colour over its sprite and children.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/format/format_fwd.hpp>
#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Font;
class QuadBatch;
class TextureHandler;

// Shown instead of a formatted text that has fewer arguments than it asks for.
inline constexpr const char* kLabelMissingArgs = "<MISSING ARGS>";

class TextItem : public MenuItem
{
public:
    TextItem(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
             const SpriteRef& sprite, int32_t constructionFlags);
    ~TextItem() override;

    // The item's own update, then the layout made current.
    void Update(const FrameParams& params) override;
    // Sprite and children first, then the current layout in the item's colour.
    void Draw(RenderContext& context) override;

    // Makes the layout current: shifted when only the position changed and the item keeps its
    // layout on a move, made anew when marked dirty or resized.
    void UpdateTextLayout();
    std::string BuildText() const;

    bool layoutDirty = true;
    fpRect laidOutRect;
    const Font* font = nullptr; // null lays out and draws nothing
    int32_t alignment = 0;
    int32_t layoutMode = 0;
    std::optional<std::string> literalText;
    std::string textKey;
    std::vector<std::string> arguments;
    std::unique_ptr<boost::format> format; // made when the key's text holds a "%"
    boost::intrusive_ptr<TextLayout> layout;
    Matrix4 textTransform;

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

protected:
    // Lays the text out anew in the rectangle; the transform is the identity.
    virtual void Relayout(const fpRect& rect) = 0;
    // Whether a move that keeps the size shifts the layout instead of making it anew.
    virtual bool ShiftsOnMove() const = 0;
    // Draws the current layout, which exists, in the colour.
    virtual void DrawText(QuadBatch& batch, PackedColor color) = 0;
    // The texture handler of the item's assets, or null.
    TextureHandler* GetTextures() const;
};

} // namespace qrn
