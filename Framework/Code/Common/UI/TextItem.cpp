/*
 * Composes a label's string from a literal, a format with arguments or a localized key, and keeps
 * its layout in step with the item's rectangle. Changes only mark the layout dirty;
 * UpdateTextLayout does the work, called from both Update and Draw, so a change made between the
 * two is still picked up before the text is drawn.
 */
#include "Framework/Code/Common/UI/TextItem.h"

#include <boost/format.hpp>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/MenuComponents.h"

namespace qrn {

namespace {

const std::string& Localized(const std::string& key)
{
    // Static because the function returns a reference, which must outlive the call when there is
    // no localization handler.
    static const std::string empty;
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    return localization != nullptr ? localization->GetString(key) : empty;
}

} // namespace

TextItem::TextItem(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                   const SpriteRef& sprite_, int32_t constructionFlags_)
    : MenuItem(components_, parent_, description, sprite_, constructionFlags_)
{}

TextItem::~TextItem() = default;

void TextItem::Update(const FrameParams& params)
{
    MenuItem::Update(params);
    UpdateTextLayout();
}

void TextItem::Draw(RenderContext& context)
{
    if (hidden || culled)
        return;
    MenuItem::Draw(context);
    UpdateTextLayout();
    if (layout && context.quadBatch != nullptr)
        DrawText(*context.quadBatch, GetPackedColor());
}

void TextItem::UpdateTextLayout()
{
    const fpRect& rect = screenRect;
    if (!NearlyEqualRects(rect, laidOutRect)) {
        // A pure move can skip the relayout: going from x 10 to 14 at the same size adds 4 to the
        // translation. Sizes are compared exactly, and a layout already dirty takes the full path.
        if (ShiftsOnMove() && !layoutDirty && layout && rect.width == laidOutRect.width &&
            rect.height == laidOutRect.height) {
            textTransform.m[12] += rect.x - laidOutRect.x;
            textTransform.m[13] += rect.y - laidOutRect.y;
            laidOutRect = rect;
            return;
        }
        laidOutRect = rect;
        layoutDirty = true;
    }
    // Without a font the dirty flag stays set, so the layout is built on the first call after one
    // is given.
    if (font == nullptr || !layoutDirty)
        return;
    layoutDirty = false;
    textTransform = Matrix4::Identity();
    Relayout(rect);
}

std::string TextItem::BuildText() const
{
    return ComposeText(literalText, format.get(), arguments, textKey);
}

TextureHandler* TextItem::GetTextures() const
{
    return components != nullptr && components->assets != nullptr ? &GetTextureHandler(*components->assets) : nullptr;
}

std::unique_ptr<boost::format> TextItem::MakeFormat(const std::string& text)
{
    try {
        return std::make_unique<boost::format>(text);
    } catch (const boost::io::format_error&) {
        return nullptr;
    }
}

std::unique_ptr<boost::format> TextItem::FormatOfKey(const std::string& key)
{
    if (key.empty())
        return nullptr;
    const std::string& text = Localized(key);
    // Text without a percent sign needs no parsing. A null format, also the result of malformed
    // text, makes ComposeText return the localized string as it is.
    return text.find('%') != std::string::npos ? MakeFormat(text) : nullptr;
}

bool TextItem::ApplyTextKey(const std::string& key, std::optional<std::string>& literal, std::string& textKey,
                            bool& dirty, std::unique_ptr<boost::format>& format)
{
    literal.reset();
    if (key == textKey)
        return false;
    textKey = key;
    dirty = true;
    format = FormatOfKey(key);
    return true;
}

std::string TextItem::ComposeText(const std::optional<std::string>& literal, const boost::format* format,
                                  const std::vector<std::string>& arguments, const std::string& key)
{
    if (literal)
        return *literal;
    if (format != nullptr) {
        // Too few arguments yield the placeholder label: a format expecting two with one supplied
        // is never bound. Surplus arguments are ignored, as the loop stops at the expected count.
        const auto expected = static_cast<size_t>(format->expected_args());
        if (expected > 0 && arguments.size() < expected)
            return kLabelMissingArgs;
        // Binding arguments alters a boost::format, so a copy is filled and the parsed one stays
        // reusable.
        boost::format bound(*format);
        try {
            for (size_t i = 0; i < expected; ++i)
                bound % arguments[i];
            return bound.str();
        } catch (const boost::io::format_error&) {
            return Localized(key);
        }
    }
    if (!key.empty())
        return Localized(key);
    return std::string();
}

} // namespace qrn
