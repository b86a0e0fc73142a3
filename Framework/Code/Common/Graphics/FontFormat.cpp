/*
 * Reads and writes the binary font file and searches its two tables. The order is header, line
 * height, default code, page name, counted glyphs, counted kerning pairs. Reader and writer share
 * one field list per record, so a record's layout changes in both at once. The searches are binary
 * and rely on sorted tables, an order that neither reading nor writing checks or restores.
 */
#include "Framework/Code/Common/Graphics/FontFormat.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ByteReader.h"
#include "Framework/Code/Common/Core/ByteWriter.h"
#include "Framework/Code/Common/Core/ContentWarning.h"

#include <algorithm>
#include <limits>

namespace qrn {

namespace {

// Written as the header; the reader skips it.
constexpr uint8_t kFontFileMagic[kFontHeaderBytes] = {'Q', 'F', 'N', 'T'};

// The fields of a glyph record in file order, for the reader (fields filled) and the
// writer (fields sent) alike.
template <class Io, class G>
void TransferGlyph(Io& io, G& glyph)
{
    // Eight fields of 4 bytes make the 32 of kGlyphRecordBytes; a field added here must be counted
    // there too, or the size check goes wrong.
    io.Field(glyph.code);
    io.Field(glyph.x);
    io.Field(glyph.y);
    io.Field(glyph.w);
    io.Field(glyph.h);
    io.Field(glyph.xoffset);
    io.Field(glyph.yoffset);
    io.Field(glyph.xadvance);
}

template <class Io, class K>
void TransferKerning(Io& io, K& pair)
{
    io.Field(pair.key);
    io.Field(pair.amount);
}

// A count of records of that size that the bytes left cannot hold is a broken file.
void CheckCount(const ByteReader& reader, uint64_t count, size_t recordBytes, const std::string& path)
{
    // The 64-bit count keeps the product from wrapping even for the largest 32-bit count. Three
    // glyphs need 96 bytes, so 90 left are refused.
    if (count * recordBytes > reader.Remaining())
        ThrowAssertReleaseError("Invalid font file " + path);
}

bool CodeLess(const Glyph& glyph, uint32_t code)
{
    return glyph.code < code;
}
bool KeyLess(const KerningPair& pair, uint32_t key)
{
    return pair.key < key;
}

} // namespace

uint32_t KerningKey(uint32_t first, uint32_t second)
{
    // The pair 65, 86 gives 0x00410056. The shift drops the upper bits of the first code as the
    // mask does for the second, so codes 65536 apart share keys.
    return (first << 16) | (second & 0xFFFFu);
}

void ReadFontData(const uint8_t* data, size_t size, FontFileData& font, const std::string& path)
{
    ByteReader reader(data, size);
    reader.Skip(kFontHeaderBytes);
    uint16_t lineHeight = 0;
    reader.Read(lineHeight);
    // The file stores 16 bits and the field has 32, hence the local variable.
    font.lineHeight = lineHeight;
    font.defaultCode = 0;
    reader.Read(font.defaultCode);
    reader.ReadString(font.pageName);

    uint16_t glyphCount = 0;
    reader.Read(glyphCount);
    CheckCount(reader, glyphCount, kGlyphRecordBytes, path);
    font.glyphs.assign(glyphCount, Glyph{});
    ByteFieldReader io{reader};
    for (Glyph& glyph : font.glyphs)
        TransferGlyph(io, glyph);

    uint32_t kerningCount = 0;
    reader.Read(kerningCount);
    // In a file that ends before this count it is zero, so the check passes and the table stays
    // empty.
    CheckCount(reader, kerningCount, kKerningRecordBytes, path);
    font.kerning.assign(kerningCount, KerningPair{});
    for (KerningPair& pair : font.kerning)
        TransferKerning(io, pair);
    // A cut file is read as far as it goes; one of the header alone is an empty font.
    if (reader.Failed() && size > kFontHeaderBytes)
        WarnContent(path, "font file", "cut short at " + std::to_string(size) + " bytes; what it lacks reads as zero");
}

Glyph ChooseDefaultGlyph(const std::vector<Glyph>& glyphs, uint32_t defaultCode)
{
    // With codes 32, 63 and 65, a default code of 40 picks 63; a default code of 100 is past the
    // end and falls through to '?'.
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), defaultCode, CodeLess);
    if (it != glyphs.end())
        return *it;
    if (const Glyph* question = FindGlyph(glyphs, '?'))
        return *question;
    return glyphs.empty() ? Glyph{} : glyphs.front();
}

const Glyph* FindGlyph(const std::vector<Glyph>& glyphs, uint32_t code)
{
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), code, CodeLess);
    // The search stops at the first code not below the wanted one, so equality must still be
    // tested; among duplicates the first is found.
    return it != glyphs.end() && it->code == code ? &*it : nullptr;
}

float FindKerning(const std::vector<KerningPair>& kerning, uint32_t key)
{
    auto it = std::lower_bound(kerning.begin(), kerning.end(), key, KeyLess);
    return it != kerning.end() && it->key == key ? it->amount : 0.0f;
}

std::vector<uint8_t> WriteFontData(const FontFileData& font, const std::string& path)
{
    constexpr auto kMax16 = std::numeric_limits<uint16_t>::max();
    // Without the range check the cast to 16 bits below would wrap: 70000 would be stored as 4464.
    if (font.lineHeight < 0 || font.lineHeight > kMax16)
        ThrowAssertReleaseError("Invalid font file " + path + ": line height " + std::to_string(font.lineHeight));
    if (font.pageName.size() > kMax16)
        ThrowAssertReleaseError("Invalid font file " + path + ": page name longer than 65535 bytes");
    if (font.glyphs.size() > kMax16)
        ThrowAssertReleaseError("Invalid font file " + path + ": more than 65535 glyphs");
    if (font.kerning.size() > std::numeric_limits<uint32_t>::max())
        ThrowAssertReleaseError("Invalid font file " + path + ": too many kerning pairs");

    std::vector<uint8_t> out(std::begin(kFontFileMagic), std::end(kFontFileMagic));
    // The 14 bytes are line height 2, default code 4, name length 2, glyph count 2 and kerning
    // count 4.
    out.reserve(kFontHeaderBytes + 14 + font.pageName.size() + font.glyphs.size() * kGlyphRecordBytes +
                font.kerning.size() * kKerningRecordBytes);
    ByteWriter writer(out, "Invalid font file " + path + ": ");
    ByteFieldWriter io{writer};
    io.Field(static_cast<uint16_t>(font.lineHeight));
    io.Field(font.defaultCode);
    io.Field(font.pageName);
    // The casts here and for the kerning count set the width written, which must match the 16 and
    // 32 bits that ReadFontData takes.
    io.Field(static_cast<uint16_t>(font.glyphs.size()));
    for (const Glyph& glyph : font.glyphs)
        TransferGlyph(io, glyph);
    io.Field(static_cast<uint32_t>(font.kerning.size()));
    for (const KerningPair& pair : font.kerning)
        TransferKerning(io, pair);
    return out;
}

} // namespace qrn
