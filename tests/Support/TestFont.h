#pragma once

// An in-memory font for text tests: every printable ASCII code has
// a glyph 6 x 10 pixels with offsets (1, 2) and an advance of 8, laid out in one row of
// 8-pixel cells on the page; the space is empty; '?' is the default glyph.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"

namespace qrn::testing {

constexpr float kTestGlyphWidth = 6.0f;
constexpr float kTestGlyphHeight = 10.0f;
constexpr float kTestGlyphXOffset = 1.0f;
constexpr float kTestGlyphYOffset = 2.0f;
constexpr int32_t kTestGlyphAdvance = 8;

inline Glyph TestGlyph(uint32_t code)
{
    Glyph glyph;
    glyph.code = code;
    glyph.x = static_cast<float>((code - 32) * 8);
    glyph.y = 0.0f;
    glyph.w = code == ' ' ? 0.0f : kTestGlyphWidth;
    glyph.h = code == ' ' ? 0.0f : kTestGlyphHeight;
    glyph.xoffset = kTestGlyphXOffset;
    glyph.yoffset = kTestGlyphYOffset;
    glyph.xadvance = kTestGlyphAdvance;
    return glyph;
}

// The file and a handle on it; the handle is valid while this lives.
struct TestFont
{
    explicit TestFont(int32_t lineHeight = 20, Texture page = {}, std::vector<KerningPair> kerning = {})
    {
        FontFileData data;
        data.lineHeight = lineHeight;
        data.defaultCode = '?';
        for (uint32_t code = 32; code < 127; ++code)
            data.glyphs.push_back(TestGlyph(code));
        data.kerning = std::move(kerning);
        file = std::make_shared<FontInternal>();
        file->SetContents(std::move(data), std::move(page));
        font = std::make_unique<Font>(file);
    }

    std::shared_ptr<FontInternal> file;
    std::unique_ptr<Font> font;
};

} // namespace qrn::testing
