/*
 * Turns a marked-up string into positioned glyphs, pictures and button prompts, and draws them. A
 * builder reads the valid UTF-8 with a pen that starts at 0,0, sends plain characters to AddGlyph
 * and brace tags to ParseMarkup, and ends in Layout, which stores the alignment as an offset
 * beside each position. Draw adds the two and places the visible elements with the caller's
 * matrix. The builders share pen, line number and mark-up colour with ParseMarkup by reference, so
 * a tag can move the pen or start a line for them.
 */
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/TextLayoutStats.h"
#include "Framework/Code/Common/Graphics/TextSuspension.h"

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/IIndicator.h"
#include "Framework/Code/Common/Graphics/PixelGrid.h"
#include "Framework/Code/Common/Graphics/TextDefinitions.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"

#include <utf8.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace qrn {

namespace {

using Iterator = std::string::const_iterator;

constexpr uint32_t kSpace = 32;
constexpr uint32_t kNoBreakSpace = 160;
constexpr uint32_t kLineFeed = 10;
// Cast to uint32_t this is 0xFFFFFFFF, which is no Unicode code point, so a kerning lookup cannot
// mistake it for a real preceding character.
constexpr int32_t kNoPrevious = -1;
// A prompt is this much taller than the line it sits in.
constexpr float kIndicatorLineHeights = 1.2f;
constexpr const char* kTagBlanks = " \t\n\r";

// The next code point, with the no-break space read as a space.
uint32_t NextCode(Iterator& it)
{
    // The unchecked call tests neither range nor encoding, so the iterator must lie before an end
    // that find_invalid has returned.
    const uint32_t code = utf8::unchecked::next(it);
    return code == kNoBreakSpace ? kSpace : code;
}

// The end of the leading valid UTF-8 of the text.
Iterator ValidEnd(const std::string& text)
{
    return utf8::find_invalid(text.begin(), text.end());
}

size_t CountCodes(Iterator begin, Iterator end)
{
    // Serves as the size to reserve: a glyph uses at least one code point and a tag's element
    // several, so the text's own elements cannot outnumber the count.
    return static_cast<size_t>(utf8::unchecked::distance(begin, end));
}

// Without a font the layout holds just the text and the builders return it at once. Elements
// therefore imply a font, which Draw relies on.
TextLayout* NewLayout(const std::string& text, const Font* font)
{
    TextLayout* layout = new TextLayout(text);
    layout->font = font;
    if (font != nullptr)
        layout->fontFile = font->GetFile();
    return layout;
}

// What a "{" at it (already read) means: true when it is a glyph (a doubled brace, consumed
// here, or the last character), false when a tag starts behind it.
bool BraceIsGlyph(Iterator& it, Iterator end)
{
    if (it == end)
        return true;
    // In "{{a" the second brace is skipped here and a single one is drawn. In "{image x}" the
    // iterator stays on the "i", where ParseMarkup starts.
    if (*it == '{') {
        ++it;
        return true;
    }
    return false;
}

bool FitsWidth(const Glyph& glyph, int32_t penX, float extra, float width)
{
    // Touching the edge still fits. With w 10, pen 85, xoffset 2 and width 100 the sum is 97 and
    // the glyph fits; an extra of 12 reserved for a suffix makes it 109 and it does not.
    return glyph.w + static_cast<float>(penX) + glyph.xoffset + extra <= width;
}

float ElementWidth(const TextElement& element)
{
    if (element.glyph != nullptr)
        return element.glyph->w;
    if (element.indicator)
        return element.indicator->GetBounds().width;
    return element.texture.rect.width * element.scale;
}

fpVector2 SizeOf(const fpRect& box)
{
    return fpVector2(box.width, box.height);
}

} // namespace

namespace {
std::atomic<uint64_t> textLayoutsCreated{0};
} // namespace

TextLayout::TextLayout(std::string text_) : text(std::move(text_))
{
    // Relaxed order is enough because the counter guards no other data; the increment itself stays
    // atomic across threads.
    textLayoutsCreated.fetch_add(1, std::memory_order_relaxed);
}

uint64_t GetTextLayoutsCreated()
{
    return textLayoutsCreated.load(std::memory_order_relaxed);
}

TextLayout::~TextLayout() = default;

void TextLayout::Release()
{
    // The test is <= 0 because builders hand out layouts with a count of 0: a Release without an
    // earlier AddRef takes it to -1 and must free the layout too.
    if (--refCount_ <= 0)
        delete this;
}

bool TextLayout::IsSuspended()
{
    return IsTextSuspended();
}

// Kerning shifts the glyph by its exact value but the pen by its whole part. With pen.x 10,
// xoffset 1, kerning -1.5 and xadvance 12 the glyph lands at 9.5 and the pen moves to 21.
void TextLayout::AddGlyph(uint32_t code, TextLayout& layout, const Font& font, int32_t& previous, iVector2& pen,
                          const MarkupColor& color, int32_t line)
{
    const Glyph& glyph = font.GetGlyph(code);
    const float kerning = font.GetKerning(static_cast<uint32_t>(previous), code);
    previous = static_cast<int32_t>(code);
    TextElement& element = layout.elements.emplace_back();
    // Points into the font's file, not into a copy, so it stays valid as long as the layout holds
    // fontFile.
    element.glyph = &glyph;
    element.position =
        fpVector2(glyph.xoffset + static_cast<float>(pen.x) + kerning, static_cast<float>(pen.y) + glyph.yoffset);
    element.color = color.color;
    element.hasColor = color.set;
    element.line = line;
    pen.x += glyph.xadvance + static_cast<int32_t>(kerning);
}

void TextLayout::ParseMarkup(TextLayout& layout, MarkupColor& color, TextureHandler* textures, iVector2& pen,
                             int32_t& line, Iterator& position, Iterator end, const fpRect& rect, bool mayWrap)
{
    // Without a closing brace the position stays where it is. The caller has already read the "{",
    // so that brace is not drawn and the characters after it are read as ordinary text.
    const Iterator close = std::find(position, end, '}');
    if (close == end)
        return;
    const std::string tag(position, close);
    // Set before the tag is examined, so a blank, unknown or unresolved tag is still consumed and
    // leaves no trace in the text.
    position = close + 1;
    const size_t first = tag.find_first_not_of(kTagBlanks);
    if (first == std::string::npos)
        return;
    const size_t last = tag.find_last_not_of(kTagBlanks);
    const std::string trimmed = tag.substr(first, last - first + 1);
    const size_t nameEnd = trimmed.find_first_of(kTagBlanks);
    // From "{ image  coin }" the trimmed text is "image  coin", the name "image" and the argument
    // "coin". The trimmed text ends in a non-blank, so the search for the argument's start always
    // finds one.
    const std::string name = trimmed.substr(0, nameEnd);
    std::string argument;
    if (nameEnd != std::string::npos)
        argument = trimmed.substr(trimmed.find_first_not_of(kTagBlanks, nameEnd));

    const int32_t lineHeight = layout.font->GetLineHeight();
    // Starts a new line when a box of that width crosses the right edge.
    auto wrapFor = [&](float width) {
        // The pen counts from the left edge of the text box, so it is compared with the width
        // alone; rect.x comes in later through the alignment offset.
        if (mayWrap && static_cast<float>(pen.x) + width > rect.width) {
            ++line;
            pen.y += lineHeight;
            pen.x = 0;
        }
    };

    if (name == "color") {
        // Back to the unset state, so following elements take the colour given to Draw again.
        if (argument == "reset")
            color = MarkupColor{};
        else
            color = MarkupColor{ParseFloat4(argument.c_str()).ToPremultipliedRGBA8(), true};
    } else if (name == "image") {
        const TextItemDefinition* item = TextItemDefinition::Find(argument);
        // These checks come before wrapFor, so a picture that cannot be found neither starts a
        // line nor moves the pen.
        if (item == nullptr || textures == nullptr)
            return;
        Texture texture = textures->FindTexture(item->image.c_str());
        if (!texture.physical)
            return;
        // Measured before the texture is moved into the element. A 64 pixel wide texture at scale
        // 0.5 gives 32; with the pen at 10 its centre is 26 and the pen goes on to 42.
        const float width = item->scale * texture.rect.width;
        wrapFor(width);
        TextElement& element = layout.elements.emplace_back();
        element.texture = std::move(texture);
        // Pictures are stored by their centre, unlike glyphs, because Draw passes half the source
        // size as the origin. The pen is read after wrapFor, which may have moved it to a new
        // line.
        element.position = fpVector2(static_cast<float>(pen.x) + width / 2,
                                     static_cast<float>(pen.y) + static_cast<float>(lineHeight) / 2 +
                                         static_cast<float>(item->centerOffsetY));
        element.color = color.color;
        element.hasColor = color.set;
        element.line = line;
        element.scale = item->scale;
        element.tintable = item->tintable;
        pen.x += static_cast<int32_t>(width);
    } else if (name == "indicator") {
        const IndicatorFactory* factory = GetTextIndicatorFactory();
        if (factory == nullptr || !*factory)
            return;
        // A line height of 20 asks the factory for a prompt of size 24. The pen still moves down
        // by the plain line height, so prompts do not spread the lines.
        const auto size = static_cast<int32_t>(static_cast<float>(lineHeight) * kIndicatorLineHeights);
        std::shared_ptr<IIndicator> indicator = (*factory)(argument, size);
        if (!indicator)
            return;
        // Uses the width the prompt reports, which need not equal the requested size.
        const float width = indicator->GetBounds().width;
        wrapFor(width);
        const fpVector2 centre(static_cast<float>(pen.x) + width / 2,
                               static_cast<float>(pen.y) + static_cast<float>(lineHeight) / 2);
        // Provisional, from the text's origin. Layout sets the position again with the offset, and
        // Draw once more with the matrix.
        indicator->SetPosition(centre);
        TextElement& element = layout.elements.emplace_back();
        element.indicator = std::move(indicator);
        element.position = centre;
        element.color = color.color;
        element.hasColor = color.set;
        element.line = line;
        pen.x += static_cast<int32_t>(width);
    }
}

int32_t TextLayout::AppendSuffix(TextLayout& layout, iVector2& pen, int32_t& previous, Iterator& position, Iterator end,
                                 int32_t line, float widthLimit, const MarkupColor& color)
{
    // Narrowed to the valid part first, since NextCode below does not check the encoding.
    end = utf8::find_invalid(position, end);
    int32_t added = 0;
    while (position != end) {
        // Reads ahead on a copy. A glyph that does not fit leaves the position in front of it, so
        // the caller can see where the suffix stopped, while a line feed is consumed.
        Iterator it = position;
        const uint32_t code = NextCode(it);
        if (code == kLineFeed) {
            position = it;
            break;
        }
        if (!FitsWidth(layout.font->GetGlyph(code), pen.x, 0.0f, widthLimit))
            break;
        AddGlyph(code, layout, *layout.font, previous, pen, color, line);
        position = it;
        ++added;
    }
    return added;
}

TextLayout* TextLayout::Create(const std::string& text, TextureHandler* textures, const Font* font, const fpRect& rect,
                               int32_t alignment)
{
    TextLayout* layout = NewLayout(text, font);
    if (font == nullptr || IsSuspended())
        return layout;
    // Taken from the layout's own copy of the text, because position and end must belong to the
    // same string.
    const Iterator end = ValidEnd(layout->text);
    layout->elements.reserve(CountCodes(layout->text.begin(), end));
    iVector2 pen;
    int32_t previous = kNoPrevious;
    MarkupColor color;
    // Tags cannot wrap here, so this stays 0.
    int32_t tagLine = 0;
    for (Iterator position = layout->text.begin(); position != end;) {
        uint32_t code = NextCode(position);
        if (code == '{' && !BraceIsGlyph(position, end)) {
            ParseMarkup(*layout, color, textures, pen, tagLine, position, end, rect, false);
            // The characters on both sides of a tag are not neighbours, so no kerning pair is
            // formed across it.
            previous = kNoPrevious;
            continue;
        }
        AddGlyph(code, *layout, *font, previous, pen, color, 0);
    }
    Layout(0, *layout, rect, alignment);
    return layout;
}

TextLayout* TextLayout::CreateLines(const std::string& text, TextureHandler* textures, const Font* font,
                                    const fpRect& rect, int32_t alignment, int32_t mode)
{
    TextLayout* layout = NewLayout(text, font);
    if (font == nullptr)
        return layout;
    const Iterator end = ValidEnd(layout->text);
    layout->elements.reserve(CountCodes(layout->text.begin(), end));
    const int32_t lineHeight = font->GetLineHeight();
    iVector2 pen;
    int32_t previous = kNoPrevious;
    int32_t line = 0;
    MarkupColor color;
    // The outer loop handles one line per pass. The inner loop leaves the position behind a line
    // feed, or in front of the glyph that did not fit, which then opens the next line.
    Iterator position = layout->text.begin();
    while (position != end) {
        pen.x = 0;
        int32_t lineGlyphs = 0;
        while (position != end) {
            Iterator it = position;
            const uint32_t code = NextCode(it);
            // Works on the copy, so position moves only once the tag or glyph has been dealt with.
            if (code == '{' && !BraceIsGlyph(it, end)) {
                ParseMarkup(*layout, color, textures, pen, line, it, end, rect, true);
                previous = kNoPrevious;
                position = it;
                continue;
            }
            if (code == kLineFeed) {
                position = it;
                break;
            }
            // A glyph wider than the box still goes on an empty line, or nothing would move.
            if (lineGlyphs > 0 && !FitsWidth(font->GetGlyph(code), pen.x, 0.0f, rect.width))
                break;
            AddGlyph(code, *layout, *font, previous, pen, color, line);
            ++lineGlyphs;
            position = it;
        }
        if (static_cast<float>(pen.y + lineHeight) > rect.height)
            break;
        pen.y += lineHeight;
        // The last glyph of one line must not kern with the first of the next.
        previous = kNoPrevious;
        // A blank line moves the pen down but uses up no line number, since Layout's mode 0 counts
        // up by one from run to run.
        if (lineGlyphs > 0)
            ++line;
    }
    Layout(mode, *layout, rect, alignment);
    return layout;
}

TextLayout* TextLayout::CreateWrapped(TextureHandler* textures, const Font* font, const std::string& text,
                                      const fpRect& rect, int32_t alignment, int32_t mode, std::string* suffix,
                                      std::string* error)
{
    TextLayout* layout = NewLayout(text, font);
    if (font == nullptr)
        return layout;
    const Iterator begin = layout->text.begin();
    const Iterator end = ValidEnd(layout->text);
    layout->elements.reserve(CountCodes(begin, end));
    std::vector<TextElement>& elements = layout->elements;
    const int32_t lineHeight = font->GetLineHeight();
    // Measured in advance so the last line can keep room for the suffix while it is being filled.
    const float suffixWidth = suffix != nullptr ? static_cast<float>(font->MeasureWidth(*suffix)) : 0.0f;
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    // Without a localization handler the text breaks at spaces.
    const bool breakAtSpaces = localization == nullptr || localization->BreakAtSpaces();

    iVector2 pen;
    int32_t previous = kNoPrevious;
    int32_t line = 0;
    MarkupColor color;
    Iterator position = begin;
    // True when one more line below this one would cross the bottom. With a line height of 20 and
    // a box 50 high it is false at y 0 (40) and true at y 20 (60), so two lines are used.
    auto isLastLine = [&] { return static_cast<float>(pen.y + 2 * lineHeight) > rect.height; };
    while (position != end) {
        pen.x = 0;
        // A box lower than a single line counts as overflowing, yet its first line is still laid
        // out.
        if (static_cast<float>(pen.y + lineHeight) > rect.height)
            layout->overflow = true;
        bool last = isLastLine();
        // Spaces left over from a break would indent the new line, so they are skipped; the very
        // first line keeps its own.
        if (line > 0)
            while (position != end) {
                Iterator it = position;
                if (NextCode(it) != kSpace)
                    break;
                position = it;
            }
        int32_t lineGlyphs = 0;
        while (position != end) {
            Iterator it = position;
            const uint32_t code = NextCode(it);
            if (code == '{' && !BraceIsGlyph(it, end)) {
                // Saved because ParseMarkup may move a picture or prompt to a new line before it
                // is known whether that line may be used.
                const iVector2 penBefore = pen;
                const int32_t lineBefore = line;
                const size_t countBefore = elements.size();
                ParseMarkup(*layout, color, textures, pen, line, it, end, rect, true);
                previous = kNoPrevious;
                if (line != lineBefore) {
                    if (last) {
                        // Undone: the tag starts the text that is not shown.
                        elements.resize(countBefore);
                        line = lineBefore;
                        pen = penBefore;
                        break;
                    }
                    // The tag moved the pen down a line, so the answer from the start of this pass
                    // is out of date.
                    last = isLastLine();
                }
                position = it;
                continue;
            }
            if (code == kLineFeed) {
                position = it;
                break;
            }
            const Glyph& glyph = font->GetGlyph(code);
            if (error != nullptr && glyph.code != code) {
                const Texture& page = font->GetTexture();
                *error = "Missing character " + std::to_string(code) +
                         " in font: " + (page.physical ? page.physical->name : std::string("missing font name"));
            }
            // Room for the suffix is kept on the last line even when the text may yet end there,
            // because the rest has not been read at this point.
            if (FitsWidth(glyph, pen.x, last ? suffixWidth : 0.0f, rect.width)) {
                AddGlyph(code, *layout, *font, previous, pen, color, line);
                ++lineGlyphs;
                position = it;
                continue;
            }
            // The line ends here: at the space or tag before this word when there is one.
            bool broken = false;
            if (breakAtSpaces) {
                // Walks back from the glyph that did not fit, counting in n the elements to take
                // off the line. It stops at a space, at a "}", or when the line has no further
                // elements.
                Iterator back = position;
                size_t n = 0;
                uint32_t reached = code;
                while (back != begin && n < elements.size() && elements[elements.size() - 1 - n].line == line &&
                       reached != kSpace && reached != '}') {
                    utf8::unchecked::prior(back);
                    ++n;
                    Iterator peek = back;
                    reached = NextCode(peek);
                }
                // A "}" that failed itself is a glyph, not the end of a tag before the word.
                if (reached == kSpace || (reached == '}' && n > 0)) {
                    // In "ab cd" with no room for "d", the walk reaches the space with n 2, so "c"
                    // and the space go and the next line starts at "c". At a "}" one element fewer
                    // goes, because the brace itself has none and the tag's picture must stay.
                    elements.resize(elements.size() - (reached == kSpace ? n : n - 1));
                    position = back;
                    // Called just to step over the space or brace the walk stopped at.
                    NextCode(position);
                    broken = true;
                }
            }
            const bool lineEmpty = elements.empty() || elements.back().line != line;
            // A glyph is placed on an empty line even if it is too wide. Otherwise the position
            // would stay put and the loop could repeat without progress.
            if (!broken && (lineEmpty || position == begin)) {
                AddGlyph(code, *layout, *font, previous, pen, color, line);
                ++lineGlyphs;
                position = it;
            }
            break;
        }
        if (!last) {
            pen.y += lineHeight;
            previous = kNoPrevious;
            if (lineGlyphs > 0)
                ++line;
            continue;
        }
        // Text is left although no further line is available, so it was cut. A line feed at the
        // very end has been consumed by now and does not count as a cut.
        if (position != end) {
            if (suffix == nullptr && error != nullptr)
                *error = "Could not display full string";
            layout->overflow = true;
        }
        break;
    }

    if (suffix != nullptr) {
        if (position == end || elements.empty()) {
            suffix->clear();
        } else {
            const TextElement& lastElement = elements.back();
            // The pen may still stand behind a word that was taken off the line, so it is set anew
            // from the last element that stayed.
            pen.x = static_cast<int32_t>(lastElement.position.x + ElementWidth(lastElement));
            previous = kNoPrevious;
            const std::string shown = *suffix;
            Iterator suffixPosition = shown.begin();
            // No width limit here: the room was reserved while the line was filled, and the suffix
            // should not be cut itself.
            AppendSuffix(*layout, pen, previous, suffixPosition, shown.end(), line, std::numeric_limits<float>::max(),
                         color);
            // Runs to the real end of the text, so bytes behind the first invalid sequence are
            // handed back as well.
            suffix->assign(position, layout->text.cend());
        }
    }
    Layout(mode, *layout, rect, alignment);
    return layout;
}

TextLayout* TextLayout::CreateFitted(const fpRect& rect, float baseScale, float minScale, int32_t attempts,
                                     TextureHandler* textures, const Font* font, const std::string& text,
                                     int32_t alignment, int32_t mode, std::string* error)
{
    // Both ends of the range are tried, hence one more try than steps. Zero or negative attempts
    // give a single try at the base scale.
    const int32_t tries = std::max(attempts + 1, 1);
    const auto steps = static_cast<float>(std::max(attempts, 1));
    boost::intrusive_ptr<TextLayout> kept;
    for (int32_t attempt = 0; attempt < tries; ++attempt) {
        // An error from a scale that was given up must not outlive a later try that succeeds.
        if (error != nullptr)
            error->clear();
        // With base 1, minimum 0.5 and 2 attempts the scales are 1, 0.75 and 0.5.
        const float s = (minScale - baseScale) * (static_cast<float>(attempt) / steps) + baseScale;
        // The layout stays in unscaled units, so the box grows instead: 300 wide at scale 0.75
        // becomes 400, and Draw shrinks it back to 300. Assigning to kept also releases the layout
        // of the previous try.
        kept = CreateWrapped(textures, font, text, fpRect(rect.x, rect.y, rect.width / s, rect.height / s), alignment,
                             mode, nullptr, error);
        kept->scale = s;
        if (!kept->overflow)
            break;
    }
    // Handed over uncounted, like every builder's result.
    TextLayout* result = kept.detach();
    // Lowered directly, because Release would delete the layout when the count reaches 0.
    --result->refCount_;
    return result;
}

fpRect TextLayout::ComputeBounds(const TextLayout& layout, size_t first, size_t count, bool withOffsets)
{
    constexpr float kLargest = std::numeric_limits<float>::max();
    // Starts inverted so the first box replaces both corners; any tells whether that happened, as
    // the inverted values must not be returned.
    fpVector2 low(kLargest, kLargest);
    fpVector2 high(-kLargest, -kLargest);
    bool any = false;
    uint32_t previousCode = static_cast<uint32_t>(kNoPrevious);
    int32_t previousLine = -1;
    // Read directly rather than through the handle: this runs several times per glyph.
    const FontInternal* file = layout.fontFile.get();
    // Clamped, so a count that reaches past the last element is allowed.
    const size_t stop = std::min(layout.elements.size(), first + count);
    for (size_t i = first; i < stop; ++i) {
        const TextElement& element = layout.elements[i];
        fpRect box;
        if (element.glyph != nullptr) {
            const Glyph& glyph = *element.glyph;
            // A glyph without width and height adds nothing, so a run made of such glyphs yields
            // the zero rectangle.
            if (glyph.w <= 0.0f && glyph.h <= 0.0f)
                continue;
            if (element.line != previousLine) {
                previousLine = element.line;
                previousCode = static_cast<uint32_t>(kNoPrevious);
            }
            // Glyph elements exist only with their file, which the layout keeps.
            const float kerning = FindKerning(file->GetKerning(), KerningKey(previousCode, glyph.code));
            previousCode = glyph.code;
            // From the pen position, one line high.
            box.x = element.position.x - (glyph.xoffset + kerning);
            box.y = element.position.y - glyph.yoffset;
            if (withOffsets) {
                box.x += element.offset.x;
                box.y += element.offset.y;
            }
            box.width = glyph.xoffset + kerning + glyph.w;
            box.height = static_cast<float>(file->GetLineHeight());
        } else {
            if (element.indicator) {
                const fpRect prompt = element.indicator->GetBounds();
                box = fpRect(element.position.x, element.position.y - prompt.height / 2, prompt.width, prompt.height);
            } else {
                box.width = element.texture.rect.width * element.scale;
                box.height = element.texture.rect.height * element.scale;
                box.x = element.position.x - box.width / 2;
                box.y = element.position.y - box.height / 2;
            }
            if (withOffsets) {
                box.x += element.offset.x;
                box.y += element.offset.y;
            }
        }
        low.x = std::min(low.x, box.x);
        low.y = std::min(low.y, box.y);
        high.x = std::max(high.x, box.x + box.width);
        high.y = std::max(high.y, box.y + box.height);
        any = true;
    }
    if (!any)
        return fpRect();
    return fpRect(low.x, low.y, high.x - low.x, high.y - low.y);
}

// Writes offsets and leaves positions alone, so a finished layout can be aligned again in another
// rectangle without reading the text. The line breaks stay as they were built.
void TextLayout::Layout(int32_t mode, TextLayout& layout, const fpRect& rect, int32_t alignment)
{
    layout.rect = rect;
    layout.alignMode = mode;
    layout.alignment = alignment;
    const auto anchor = static_cast<Alignment>(alignment);
    std::vector<TextElement>& elements = layout.elements;
    const size_t count = elements.size();
    auto alignedX = [&](size_t first, size_t runCount) {
        const fpRect box = ComputeBounds(layout, first, runCount, false);
        return SnapLength(AlignInRect(rect, SizeOf(box), anchor).x);
    };
    if (mode == 0) {
        int32_t runLine = 0;
        size_t runStart = 0;
        // Runs one step past the last element so that the final line is closed as well; an empty
        // layout skips the loop.
        for (size_t i = 1; i <= count; ++i) {
            if (i != count && elements[i].line == runLine)
                continue;
            const float x = alignedX(runStart, i - runStart);
            for (size_t j = runStart; j < i; ++j)
                elements[j].offset.x = x;
            ++runLine;
            runStart = i;
        }
    } else if (mode == 1) {
        const float x = alignedX(0, count);
        for (TextElement& element : elements)
            element.offset.x = x;
    }
    // Measured without offsets to get the plain size for the vertical alignment, then measured
    // again below once the offsets are set.
    layout.bounds = ComputeBounds(layout, 0, count, false);
    const float y = SnapLength(AlignInRect(rect, SizeOf(layout.bounds), anchor).y);
    for (TextElement& element : elements) {
        element.offset.y = y;
        if (element.indicator)
            element.indicator->SetPosition(element.position + element.offset);
    }
    layout.bounds = ComputeBounds(layout, 0, count, true);
}

namespace {

// base * Translation(at.x, at.y, 0) * Scaling(scale, scale, 1), summed as the two products sum
// but without their terms that are zero: every glyph of every drawn text is placed this way.
Matrix4 PlaceElement(const Matrix4& base, const fpVector2& at, float scale)
{
    Matrix4 r;
    for (int row = 0; row < 4; ++row) {
        // The array is indexed by columns: 0 to 3 and 4 to 7 are the x and y axes, 8 to 11 the z
        // axis, 12 to 15 the translation. The z column is copied because scale and shift leave z
        // alone.
        r.m[row] = base.m[row] * scale;
        r.m[4 + row] = base.m[4 + row] * scale;
        r.m[8 + row] = base.m[8 + row];
        r.m[12 + row] = base.m[row] * at.x + base.m[4 + row] * at.y + base.m[12 + row];
    }
    return r;
}

} // namespace

void TextLayout::Draw(const TextLayout& layout, ITextureBatch& batch, PackedColor color, const Matrix4& matrix)
{
    if (IsSuspended() || layout.elements.empty())
        return;
    size_t count = layout.elements.size();
    // The sign is tested before the cast, since a negative count would turn into a huge size_t.
    if (layout.visibleCount >= 0)
        count = std::min(count, static_cast<size_t>(layout.visibleCount));
    const uint8_t alpha = color.a();
    // For pictures that are not tinted: they keep their own colours and fade with the text's
    // alpha.
    const PackedColor alphaWhite(alpha, alpha, alpha, alpha);
    const PackedColor markupAlpha = Color4(1.0f, 1.0f, 1.0f, alpha / 255.0f).ToPremultipliedRGBA8();
    const Texture& page = layout.font->GetTexture();
    // A scaled text scales about its rectangle's top-left corner.
    const Matrix4 base = layout.scale == 1.0f ? matrix
                                              : matrix * Matrix4::Translation(layout.rect.x, layout.rect.y, 0.0f) *
                                                    Matrix4::Scaling(layout.scale, layout.scale, 1.0f) *
                                                    Matrix4::Translation(-layout.rect.x, -layout.rect.y, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        const TextElement& element = layout.elements[i];
        PackedColor c = color;
        // A mark-up colour replaces the draw colour but still fades with its alpha; at 255 there
        // is nothing to fade and the product is skipped.
        if (element.hasColor)
            c = alpha == 255 ? element.color : PackedColor::Modulate(element.color, markupAlpha);
        const fpVector2 at = element.position + element.offset;
        const Matrix4 m = PlaceElement(base, at, element.scale);
        if (element.glyph != nullptr) {
            const Glyph& glyph = *element.glyph;
            batch.AddTransformed(page, m, fpRect(glyph.x, glyph.y, glyph.w, glyph.h), c, c, fpVector2(0.0f, 0.0f), 0);
        } else if (element.indicator) {
            // A prompt draws itself and receives just a position, so the matrix is applied to its
            // centre here; rotation and scale do not reach its own shape.
            const fpVector3 origin = m.TransformPoint(fpVector3(0.0f, 0.0f, 0.0f));
            element.indicator->SetPosition(fpVector2(origin.x, origin.y));
            element.indicator->SetColor(alpha, alpha, alpha, alpha);
            element.indicator->Draw(batch);
        } else if (element.texture.physical) {
            const PackedColor tint = element.tintable ? c : alphaWhite;
            const fpRect& source = element.texture.rect;
            batch.AddTransformed(element.texture, m, source, tint, tint, fpVector2(source.width / 2, source.height / 2),
                                 0);
        }
    }
}

} // namespace qrn
