#include "Framework/Code/Common/UI/Label.h"

#include <boost/format.hpp>

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/TextDefinitions.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

namespace {

const std::string& Localized(const std::string& key)
{
    static const std::string empty;
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    return localization != nullptr ? localization->GetString(key) : empty;
}

} // namespace

LabelStyle LabelStyle::Read(const MenuComponents* components, const MenuItemDescription& description)
{
    LabelStyle style;
    style.textKey = description.GetAttribute("text");
    std::string fontName = description.GetAttribute("font");
    const std::string align = description.GetAttribute("textalign");
    const std::string settingsName = description.GetAttribute("settings");
    if (!settingsName.empty()) {
        style.settings = TextSettingsDefinition::Find(settingsName);
        if (style.settings != nullptr && !style.settings->font.empty())
            fontName = style.settings->font.str();
    }
    if (!fontName.empty() && components != nullptr && components->fonts != nullptr)
        style.font = components->fonts->FindFont(fontName);
    if (!align.empty())
        style.alignment = ToNumber(ParseAlignment(align));
    return style;
}

Label::Label(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
             const SpriteRef& sprite_, int32_t constructionFlags_)
    : MenuItem(components_, parent_, description, sprite_, constructionFlags_)
{
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        languageConnection = localization->LanguageChanged.Connect(this, &Label::OnLanguageChanged);
    const LabelStyle style = LabelStyle::Read(components, description);
    SetTextKey(style.textKey);
    if (style.settings != nullptr) {
        baseScale = style.settings->baseScale;
        minScale = style.settings->dynamicScaleMin;
        scaleAttempts = style.settings->dynamicScaleAttempts;
    }
    font = style.font;
    alignment = style.alignment.value_or(alignment);
}

Label::~Label()
{
    languageConnection.reset();
}

std::unique_ptr<boost::format> Label::MakeFormat(const std::string& text)
{
    try {
        return std::make_unique<boost::format>(text);
    } catch (const boost::io::format_error&) {
        return nullptr;
    }
}

std::unique_ptr<boost::format> Label::FormatOfKey(const std::string& key)
{
    if (key.empty())
        return nullptr;
    const std::string& text = Localized(key);
    return text.find('%') != std::string::npos ? MakeFormat(text) : nullptr;
}

bool Label::ApplyTextKey(const std::string& key, std::optional<std::string>& literal, std::string& textKey, bool& dirty,
                         std::unique_ptr<boost::format>& format)
{
    literal.reset();
    if (key == textKey)
        return false;
    textKey = key;
    dirty = true;
    format = FormatOfKey(key);
    return true;
}

void Label::SetTextKey(const std::string& key)
{
    ApplyTextKey(key, literalText, textKey, layoutDirty, format);
}

void Label::SetText(const std::string& text)
{
    if (literalText && *literalText == text)
        return;
    literalText = text;
    textKey.clear();
    layoutDirty = true;
    format.reset();
}

void Label::SetArgument(size_t index, const std::string& value)
{
    if (index < arguments.size() && arguments[index] == value)
        return;
    if (index >= arguments.size())
        arguments.resize(index + 1);
    arguments[index] = value;
    layoutDirty = true;
}

void Label::OnLanguageChanged()
{
    if (format)
        format = FormatOfKey(textKey);
    layoutDirty = true;
}

std::string Label::BuildText() const
{
    return ComposeText(literalText, format.get(), arguments, textKey);
}

std::string Label::ComposeText(const std::optional<std::string>& literal, const boost::format* format,
                               const std::vector<std::string>& arguments, const std::string& key)
{
    if (literal)
        return *literal;
    if (format != nullptr) {
        const auto expected = static_cast<size_t>(format->expected_args());
        if (expected > 0 && arguments.size() < expected)
            return kLabelMissingArgs;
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

void Label::UpdateTextLayout()
{
    const fpRect& rect = screenRect;
    if (!NearlyEqualRects(rect, laidOutRect)) {
        if (!layoutDirty && layout && rect.width == laidOutRect.width && rect.height == laidOutRect.height) {
            textTransform.m[12] += rect.x - laidOutRect.x;
            textTransform.m[13] += rect.y - laidOutRect.y;
            laidOutRect = rect;
            return;
        }
        laidOutRect = rect;
        layoutDirty = true;
    }
    if (font == nullptr || !layoutDirty)
        return;
    layoutDirty = false;
    textTransform = Matrix4::Identity();
    textQuads.Clear();
    const std::string text = BuildText();
    textOverflow = false;
    if (text.empty()) {
        layout.reset();
        return;
    }
    TextureHandler* textures =
        components != nullptr && components->assets != nullptr ? &GetTextureHandler(*components->assets) : nullptr;
    std::string error;
    layout = TextLayout::CreateFitted(rect, baseScale, minScale, scaleAttempts, textures, font, text, alignment,
                                      layoutMode, &error);
    textOverflow = !error.empty();
}

fpRect Label::GetTextBounds()
{
    UpdateTextLayout();
    if (!layout)
        return fpRect();
    return fpRect(layout->bounds.x + textTransform.m[12], layout->bounds.y + textTransform.m[13], layout->bounds.width,
                  layout->bounds.height);
}

void Label::Update(const FrameParams& params)
{
    MenuItem::Update(params);
    UpdateTextLayout();
}

void Label::Draw(RenderContext& context)
{
    if (hidden || culled)
        return;
    MenuItem::Draw(context);
    UpdateTextLayout();
    if (layout && context.quadBatch != nullptr)
        textQuads.Draw(layout, *context.quadBatch, GetColor().ToPremultipliedRGBA8(), textTransform);
}

} // namespace qrn
