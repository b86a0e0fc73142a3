/*
 * Turns a key or a literal string into laid-out text and marks it stale when something it depends
 * on changes. The setters and the language event only store values and set layoutDirty; Relayout
 * later builds the string and fits it to the rectangle. GetTextBounds forces that pending work,
 * and DrawText draws the result through textQuads.
 */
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

LabelStyle LabelStyle::Read(const MenuComponents* components, const MenuItemDescription& description)
{
    LabelStyle style;
    style.textKey = description.GetAttribute("text");
    std::string fontName = description.GetAttribute("font");
    const std::string align = description.GetAttribute("textalign");
    const std::string settingsName = description.GetAttribute("settings");
    if (!settingsName.empty()) {
        // An unknown settings name, or an entry without a font, leaves the "font" attribute in
        // force.
        style.settings = TextSettingsDefinition::Find(settingsName);
        if (style.settings != nullptr && !style.settings->font.empty())
            fontName = style.settings->font.str();
    }
    if (!fontName.empty() && components != nullptr && components->fonts != nullptr)
        style.font = components->fonts->FindFont(fontName);
    // Left unset when the attribute is absent, so the constructor can tell that from an explicit
    // choice and keep its own alignment.
    if (!align.empty())
        style.alignment = ToNumber(ParseAlignment(align));
    return style;
}

Label::Label(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
             const SpriteRef& sprite_, int32_t constructionFlags_)
    : TextItem(components_, parent_, description, sprite_, constructionFlags_)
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

void Label::SetTextKey(const std::string& key)
{
    ApplyTextKey(key, literalText, textKey, layoutDirty, format);
}

void Label::SetText(const std::string& text)
{
    // The same literal again costs no new layout.
    if (literalText && *literalText == text)
        return;
    literalText = text;
    textKey.clear();
    layoutDirty = true;
    // A literal has no format; dropping it also keeps OnLanguageChanged from building one out of
    // the cleared key.
    format.reset();
}

void Label::SetArgument(size_t index, const std::string& value)
{
    if (index < arguments.size() && arguments[index] == value)
        return;
    // Setting index 2 on an empty list makes three arguments, the first two of them empty strings.
    if (index >= arguments.size())
        arguments.resize(index + 1);
    arguments[index] = value;
    layoutDirty = true;
}

void Label::OnLanguageChanged()
{
    // The pattern itself is translated, so it is fetched again, while the arguments stay as they
    // were set.
    if (format)
        format = FormatOfKey(textKey);
    layoutDirty = true;
}

void Label::Relayout(const fpRect& rect)
{
    // The cached quads belong to the layout about to be replaced, so they go first, even when the
    // new text is empty.
    textQuads.Clear();
    const std::string text = BuildText();
    textOverflow = false;
    if (text.empty()) {
        layout.reset();
        return;
    }
    std::string error;
    layout = TextLayout::CreateFitted(rect, baseScale, minScale, scaleAttempts, GetTextures(), font, text, alignment,
                                      layoutMode, &error);
    textOverflow = !error.empty();
}

fpRect Label::GetTextBounds()
{
    // Applies any pending change first, so the bounds match the text set last.
    UpdateTextLayout();
    if (!layout)
        return fpRect();
    // Elements 12 and 13 of the transform hold its x and y translation: bounds at x 5 moved by 30
    // are reported at 35.
    return fpRect(layout->bounds.x + textTransform.m[12], layout->bounds.y + textTransform.m[13], layout->bounds.width,
                  layout->bounds.height);
}

void Label::DrawText(QuadBatch& batch, PackedColor color)
{
    textQuads.Draw(layout, batch, color, textTransform);
}

} // namespace qrn
