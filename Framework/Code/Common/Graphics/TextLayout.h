#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/ObjectPool.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

namespace qrn {

class Font;
class FontInternal;
class IIndicator;
class ITextureBatch;
class TextureHandler;
struct Glyph;
struct Matrix4;

// One glyph, inline picture or inline button prompt of a laid-out text.
struct TextElement
{
    // Null for pictures and prompts.
    const Glyph* glyph = nullptr;
    // A picture's; empty otherwise.
    Texture texture;
    // A prompt's; null otherwise.
    std::shared_ptr<IIndicator> indicator;
    // A glyph's quad corner, or the centre of a picture or prompt, from the text's origin.
    fpVector2 position;
    // Added by the alignment.
    fpVector2 offset;
    // The mark-up colour in force; without it the element takes the draw colour.
    PackedColor color;
    bool hasColor = false;
    int32_t line = 0;
    // A picture's text item scale; 1 for the others.
    float scale = 1.0f;
    // Whether a picture takes the text's colour.
    bool tintable = false;
};

// The colour the mark-up has set, if any.
struct MarkupColor
{
    PackedColor color;
    bool set = false;
};

// A text turned into positioned elements, built once and drawn every frame. Pooled and
// intrusively counted; the builders return it with a count of 0.
class TextLayout final : public PooledObjectThreadSafe
{
public:
    explicit TextLayout(std::string text);
    ~TextLayout();

    // One line, no breaking, mode 0. Empty (no elements) while texts are suspended.
    static TextLayout* Create(const std::string& text, TextureHandler* textures, const Font* font, const fpRect& rect,
                              int32_t alignment);
    // Breaks at line feeds and before a glyph that would cross the right edge; drops the
    // lines below the rectangle.
    static TextLayout* CreateLines(const std::string& text, TextureHandler* textures, const Font* font,
                                   const fpRect& rect, int32_t alignment, int32_t mode);
    // Wraps at spaces where the language does. With a suffix, a cut text ends with it and the
    // suffix then holds the rest that is not shown (empty when everything fits). The error
    // receives the last problem found.
    static TextLayout* CreateWrapped(TextureHandler* textures, const Font* font, const std::string& text,
                                     const fpRect& rect, int32_t alignment, int32_t mode, std::string* suffix,
                                     std::string* error);
    // Wraps at scales from the base down to the minimum until the text fits; the last try
    // when none does.
    static TextLayout* CreateFitted(const fpRect& rect, float baseScale, float minScale, int32_t attempts,
                                    TextureHandler* textures, const Font* font, const std::string& text,
                                    int32_t alignment, int32_t mode, std::string* error);

    // Appends the glyph of the code at the pen and advances the pen by its whole advance.
    static void AddGlyph(uint32_t code, TextLayout& layout, const Font& font, int32_t& previous, iVector2& pen,
                         const MarkupColor& color, int32_t line);
    // Handles the tag behind a "{" at position; position ends behind its "}", or stays when
    // there is none. With mayWrap a picture or prompt that crosses the right edge starts a line.
    static void ParseMarkup(TextLayout& layout, MarkupColor& color, TextureHandler* textures, iVector2& pen,
                            int32_t& line, std::string::const_iterator& position, std::string::const_iterator end,
                            const fpRect& rect, bool mayWrap);
    // Appends the glyphs of the valid UTF-8 of [position, end) up to a line feed or the width
    // limit; mark-up is not read. Returns how many were added.
    static int32_t AppendSuffix(TextLayout& layout, iVector2& pen, int32_t& previous,
                                std::string::const_iterator& position, std::string::const_iterator end, int32_t line,
                                float widthLimit, const MarkupColor& color);

    // Places the elements in the rectangle: mode 0 aligns each line by its own box, 1 all
    // lines by the whole text's box, others keep x; the vertical alignment always applies.
    static void Layout(int32_t mode, TextLayout& layout, const fpRect& rect, int32_t alignment);
    // The box of count elements from first; zero when none of them has an extent.
    static fpRect ComputeBounds(const TextLayout& layout, size_t first, size_t count, bool withOffsets);
    static void Draw(const TextLayout& layout, ITextureBatch& batch, PackedColor color, const Matrix4& matrix);

    // While the font set replaces its fonts (see TextSuspension.h).
    static bool IsSuspended();

    void AddRef() { ++refCount_; }
    void Release();

    std::vector<TextElement> elements;
    // Of the aligned elements; zero until laid out.
    fpRect bounds;
    fpRect rect;
    std::string text;
    // Leading elements drawn; negative draws all.
    int32_t visibleCount = -1;
    int32_t alignment = 8;
    int32_t alignMode = 0;
    // Of the whole text about the rectangle's top-left corner.
    float scale = 1.0f;
    // Set when the wrapping builder could not place the whole text.
    bool overflow = false;
    const Font* font = nullptr;
    // The file the elements' glyphs point into, kept while this layout lives: a language change
    // re-points the handle and releases the old file before the layout's owner rebuilds it.
    std::shared_ptr<const FontInternal> fontFile;

private:
    int32_t refCount_ = 0;
};

inline void intrusive_ptr_add_ref(TextLayout* layout)
{
    layout->AddRef();
}
inline void intrusive_ptr_release(TextLayout* layout)
{
    layout->Release();
}

} // namespace qrn
