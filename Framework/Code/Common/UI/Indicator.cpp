/*
 * Turns an input action into a row of glyphs for the current device and draws it with an optional
 * text beside it. Rebuild resolves the action to bindings and makes the glyphs, Layout spaces them
 * along the row, and Update pushes place, alpha and scale into their sprites. Event handlers only
 * mark the prompt dirty; the owner's next RefreshIfNeeded does the rebuilding, and Render shows
 * nothing before that. Each glyph ends up with a sprite, a key name in a frame, or nothing to
 * draw, and its measured size drives both the spacing and the bounds.
 */
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/IndicatorStats.h"

#include <algorithm>
#include <atomic>

#include <boost/algorithm/string/trim.hpp>

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/StringRef.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/PixelGrid.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Input/BindingClass.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/UI/Frame.h"
#include "Framework/Code/Common/UI/FrameworkConstants.h"
#include "Framework/Code/Common/UI/GlyphSets.h"
#include "Framework/Code/Common/UI/MenuComponents.h"

namespace qrn {

namespace {

constexpr const char* kLabelFontName = "ingame_small";
constexpr const char* kKeyFontName = "indicator";
constexpr const char* kUnassignedKey = "unassigned";
constexpr const char* kBoundsShapeName = "bounds";
constexpr const char* kPlusSpriteName = "plus";
// Texts are laid out from the top-left of this box.
const fpRect kTextBox(0.0f, 0.0f, 200.0f, 200.0f);
// The text sits this fraction of the glyph height away from the glyphs.
constexpr float kTextGapOfHeight = 1.0f / 20.0f;

const Font* FindFont(const MenuComponents* components, const char* name)
{
    if (components == nullptr || components->fonts == nullptr)
        return nullptr;
    return components->fonts->FindFont(name);
}

TextureHandler* Textures(const MenuComponents* components)
{
    if (components == nullptr || components->assets == nullptr)
        return nullptr;
    return &GetTextureHandler(*components->assets);
}

// A sprite of the glyph set, restarted and playing; null when the set lacks the name.
SpritePtr StartSprite(SpriteManager* glyphSet, const std::string& name)
{
    // The definition is looked up first, so a name the set lacks gives null here without a sprite
    // being requested, and MakeKey can fall back to a key frame.
    if (glyphSet == nullptr || glyphSet->FindDefinition(name) == nullptr)
        return nullptr;
    SpritePtr sprite = glyphSet->CreateSprite(name);
    if (sprite) {
        sprite->Restart();
        sprite->playing = true;
    }
    return sprite;
}

fpRect Union(const fpRect& a, const fpRect& b)
{
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float bottom = std::max(a.y + a.height, b.y + b.height);
    return fpRect(left, top, right - left, bottom - top);
}

// Moves the origin so that both sizes are non-negative while the covered area stays the same: x 10
// with width -4 becomes x 6 with width 4. GetBounds needs this for a negative scale, since Union
// takes x and y as the lowest corner.
fpRect Normalised(fpRect r)
{
    if (r.width < 0.0f) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0.0f) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

// The bindings of one alternative that belong to the device family, the bindingIndex-th one.
void ChooseBinding(const InputContext* controls, const std::string& actionName, bool gamepad, int32_t bindingIndex,
                   std::vector<std::string>& chosen)
{
    if (controls == nullptr)
        return;
    std::vector<std::string> bindings;
    controls->GetBindings(actionName, bindings);
    int32_t counter = 0;
    for (const std::string& binding : bindings) {
        // Bindings of the other device family are passed over without being counted. With
        // bindingIndex 1 and the bindings key, pad, key, a keyboard gets the second key, not the
        // pad binding. With too few matches nothing is added.
        if (IsGamepadBinding(binding) != gamepad)
            continue;
        if (counter == bindingIndex) {
            chosen.push_back(binding);
            return;
        }
        ++counter;
    }
}

} // namespace

Indicator::Glyph Indicator::Glyph::MakeKey(MenuComponents* components, const std::string& name, SpriteManager* glyphSet)
{
    Glyph glyph;
    if (TextureHandler* textures = Textures(components)) {
        glyph.keyFrame = std::make_shared<Frame>(*textures, PackedColor::White(), kIndicatorKeyFrameName, fpRect());
        const auto& pieces = glyph.keyFrame->pieces;
        // The first and last pieces together give the border around the key name; Measure adds it
        // to the text's size and DrawBehindName takes it off again.
        glyph.framePadding = fpVector2(pieces[0].rect.width + pieces[Frame::kPieceCount - 1].rect.width,
                                       pieces[0].rect.height + pieces[Frame::kPieceCount - 1].rect.height);
    }
    glyph.sprite = StartSprite(glyphSet, name);
    if (glyph.sprite) {
        glyph.Measure();
        return glyph;
    }
    std::string keyName;
    if (!name.empty()) {
        if (components != nullptr && components->input != nullptr)
            components->input->GetKeyDisplayName(name, keyName);
    } else if (const LocalizationHandler* localization = LocalizationHandler::GetInstance()) {
        // Only an empty name gets here. A named key without a display name keeps whatever
        // GetKeyDisplayName left in keyName.
        keyName = localization->GetString(kUnassignedKey);
    }
    glyph.keyText = TextLayout::Create(keyName, Textures(components), FindFont(components, kKeyFontName), kTextBox, 8);
    glyph.Measure();
    return glyph;
}

Indicator::Glyph Indicator::Glyph::MakePlus(SpriteManager* glyphSet)
{
    Glyph glyph;
    glyph.sprite = StartSprite(glyphSet, kPlusSpriteName);
    if (glyph.sprite) {
        glyph.Measure();
        // Only the measured size grows, which widens the plus's share of the row: a 20 by 20
        // picture takes 30 by 30. The sprite itself is still drawn at the glyph's scale.
        glyph.size = fpVector2(glyph.size.x * kIndicatorPlusScale, glyph.size.y * kIndicatorPlusScale);
    }
    return glyph;
}

// The size is kept unscaled, so Layout, GetBounds and the drawing code multiply by the scale
// themselves. A sprite takes precedence over a key name, and a glyph with neither measures zero
// and takes no room in the row.
void Indicator::Glyph::Measure()
{
    size = fpVector2(0.0f, 0.0f);
    if (sprite) {
        // The shape named "bounds" is preferred, then a shape of the bounds kind. Only when
        // neither gives points does the texture's own rectangle decide, from the sprite itself or
        // the first textured one found in it.
        std::vector<fpVector2> points;
        if (!sprite->GetShapePoints(kBoundsShapeName, points, true, false))
            sprite->GetShapePointsByKind(kSpriteBoundsShapeKind, points, true, false);
        if (!points.empty()) {
            const fpRect box = BoundingBox(points);
            size = fpVector2(box.width, box.height);
        } else if (const Sprite* image = sprite->texture.physical ? sprite.get() : sprite->FindFirstTextured()) {
            size = fpVector2(image->texture.rect.width, image->texture.rect.height);
        }
    } else if (keyText) {
        size = fpVector2(framePadding.x + keyText->bounds.width, framePadding.y + keyText->bounds.height);
    }
}

// Passes on place and scale but not alpha, which reaches the sprite through Update or
// RefreshAlpha.
void Indicator::Glyph::SyncSprite()
{
    if (!sprite)
        return;
    sprite->SetPosition(position.x + offset.x, position.y + offset.y);
    sprite->SetScale(scale);
}

void Indicator::Glyph::Update(float seconds)
{
    if (!sprite)
        return;
    SyncSprite();
    sprite->SetAlpha(alpha);
    sprite->Update(seconds, false, true);
}

void Indicator::Glyph::RefreshAlpha()
{
    if (!sprite)
        return;
    sprite->SetAlpha(alpha);
    // A step of zero seconds lets the sprite take up the new alpha without advancing its
    // animation.
    sprite->Update(0.0f, false, true);
}

// The frame is placed but not drawn here, because Draw and Render differ in how they add its
// quads. The caller draws the frame before the name so that the name lies on top. On false, tint
// and matrix are left unset and must not be used.
bool Indicator::Glyph::DrawBehindName(ITextureBatch& batch, PackedColor& tint, Matrix4& matrix) const
{
    if (sprite)
        sprite->Draw(batch);
    if (!keyText)
        return false;
    tint = Color4(1.0f, 1.0f, 1.0f, alpha).ToPremultipliedRGBA8();
    const fpVector2 centre(position.x + offset.x, position.y + offset.y);
    if (keyFrame) {
        // The border keeps its own size while the inside scales, so the padding comes off after
        // scaling. With a name 30 wide, padding 8 and scale 2, the size is 38 and w is 76 - 8 =
        // 68.
        const float w = size.x * scale - framePadding.x;
        const float h = size.y * scale - framePadding.y;
        // This method is const, yet it writes through the shared pointer, so copies of a glyph
        // share one frame. Colour and rectangle are therefore set anew for each draw.
        keyFrame->color = tint;
        keyFrame->rect = fpRect(centre.x - w / 2, centre.y - h / 2, w, h);
    }
    // The name scaled about its own centre, that centre on the glyph's.
    const fpRect& bounds = keyText->bounds;
    // Elements 12 and 13 hold the translation. For a name with bounds from 0 to 30, scale 2 and
    // centre 100, the shift is 100 - 15 * 2 = 70, so the name covers 70 to 130.
    matrix = Matrix4::Scaling(scale, scale, 1.0f);
    matrix.m[12] = centre.x - (bounds.x + bounds.width / 2) * scale;
    matrix.m[13] = centre.y - (bounds.y + bounds.height / 2) * scale;
    return true;
}

void Indicator::Glyph::Draw(ITextureBatch& batch) const
{
    PackedColor tint;
    Matrix4 matrix;
    if (!DrawBehindName(batch, tint, matrix))
        return;
    if (keyFrame)
        keyFrame->Draw(batch);
    TextLayout::Draw(*keyText, batch, tint, matrix);
}

void Indicator::Glyph::Render(QuadBatch& batch)
{
    PackedColor tint;
    Matrix4 matrix;
    if (!DrawBehindName(batch, tint, matrix))
        return;
    if (keyFrame)
        keyFrameQuads.Draw(*keyFrame, batch);
    // The layout is handed over as its owning pointer, while Draw passes the plain object, because
    // this path goes through the glyph's quad cache.
    keyQuads.Draw(keyText, batch, tint, matrix);
}

Indicator::Indicator(MenuComponents* components, std::string action, std::string text, int32_t alignment,
                     int32_t bindingIndex)
    : components(components), action(std::move(action)), text(std::move(text)), alignment(alignment),
      bindingIndex(bindingIndex)
{
    // Must come before Rebuild, which picks the glyph set and filters the bindings by device kind.
    // Without input the default, mouse and keyboard, stays.
    if (components != nullptr && components->input != nullptr)
        deviceKind = components->input->GetUserInput().deviceKind;
    Rebuild();
    // The first refresh of the owner builds again; until then nothing shows.
    dirty = true;
    if (SystemEvents* events = SystemEvents::GetInstance())
        bindingsConnection_ = events->ControlsChanged.Connect([this] { OnBindingsChanged(); });
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        fontsConnection_ = localization->FontsChanged.Connect([this] { OnFontsReloaded(); });
}

// The connected handlers capture this, so both connections are released before any member they
// touch is destroyed.
Indicator::~Indicator()
{
    bindingsConnection_.reset();
    fontsConnection_.reset();
}

void Indicator::OnFontsReloaded()
{
    text.clear();
    textLayout.reset();
    dirty = true;
}

void Indicator::RefreshIfNeeded(const UserInput& input)
{
    if (!NeedsRefresh(input))
        return;
    deviceKind = input.deviceKind;
    // Cleared before the rebuild rather than after, so a change signalled while Rebuild runs
    // leaves the prompt dirty for the next call.
    dirty = false;
    Rebuild();
}

// The name is taken by value because an override may replace it. The lookup is done once and not
// chained: with A shown as B and B as C, a binding A gives B.
void Indicator::AddBindingGlyph(std::string name, SpriteManager* glyphSet)
{
    const std::shared_ptr<const FrameworkConstants> constants = FrameworkConstants::Get("default");
    if (constants) {
        const auto found = constants->IndicatorButtonOverrides.find(name);
        if (found != constants->IndicatorButtonOverrides.end())
            name = found->second;
    }
    glyphs.push_back(Glyph::MakeKey(components, name, glyphSet));
}

void Indicator::AddUnassignedGlyph()
{
    // Without a glyph set no sprite can be found, so the empty name always ends as a key frame
    // with the localised "unassigned" text.
    glyphs.push_back(Glyph::MakeKey(components, std::string(), nullptr));
}

namespace {
std::atomic<uint64_t> indicatorRebuilds{0};
} // namespace

uint64_t GetIndicatorRebuilds()
{
    // The counter guards no other data, so relaxed ordering is enough.
    return indicatorRebuilds.load(std::memory_order_relaxed);
}

// Replaces the glyphs and the text layout from the current action, text, device kind and scale. It
// leaves the dirty flag alone, so a direct call does not make a dirty prompt visible. New glyphs
// start with alpha 1, and clearing synced_ makes the next UpdateIfChanged give them the prompt's
// own alpha.
void Indicator::Rebuild()
{
    synced_ = false;
    indicatorRebuilds.fetch_add(1, std::memory_order_relaxed);
    const std::string setName = GetGlyphSetName(deviceKind);
    // Held as a shared pointer for the whole function, because the helpers below receive only the
    // raw pointer.
    std::shared_ptr<SpriteManager> glyphSet;
    if (components != nullptr && components->assets != nullptr && glyphSetExists(setName))
        glyphSet = components->assets->Get<SpriteManager>(mapped_const_string_ref::Intern(setName.c_str()));
    const Font* labelFont = FindFont(components, kLabelFontName);
    glyphs.clear();
    bindingName.clear();

    InputContext* controls = nullptr;
    if (components != nullptr && components->input != nullptr)
        controls = components->input->GetContext("controls");
    const bool gamepad = IsGamepadKind(deviceKind);
    // "+" separates inputs to be used together and "/" separates alternatives for one of them.
    // "Run+Jump/Climb" gives two pieces, the second of which can collect two bindings, one for
    // each alternative.
    const std::vector<std::string> pieces = SplitString(action, "+");
    for (size_t k = 0; k < pieces.size(); ++k) {
        std::vector<std::string> chosen;
        for (std::string alternative : SplitString(pieces[k], "/")) {
            boost::algorithm::trim(alternative);
            ChooseBinding(controls, alternative, gamepad, bindingIndex, chosen);
        }
        if (chosen.size() == 1) {
            bindingName = chosen[0];
            AddBindingGlyph(chosen[0], glyphSet.get());
        } else if (chosen.size() > 1) {
            std::string joined = chosen[0];
            for (size_t i = 1; i < chosen.size(); ++i)
                joined += " / " + chosen[i];
            // One picture may stand for all the alternatives. With the bindings A and B the set is
            // asked for "A / B"; if it lacks that name, A and B each get a glyph, side by side.
            if (glyphSet && glyphSet->FindDefinition(joined) != nullptr) {
                AddBindingGlyph(joined, glyphSet.get());
            } else {
                for (const std::string& binding : chosen)
                    AddBindingGlyph(binding, glyphSet.get());
            }
        }
        if (k + 1 < pieces.size() && glyphSet)
            glyphs.push_back(Glyph::MakePlus(glyphSet.get()));
    }
    // An action for which no glyph was made still shows something, while an empty action stays an
    // empty row.
    if (glyphs.empty() && !pieces.empty() && !pieces[0].empty())
        AddUnassignedGlyph();
    // Besides spacing the new glyphs, this gives them the prompt's position and scale, which they
    // lack after being created.
    Layout(scale);
    if (!text.empty())
        textLayout = TextLayout::CreateLines(text, Textures(components), labelFont, kTextBox, 8, 0);
    else
        textLayout.reset();
}

void Indicator::SetText(const std::string& newText)
{
    text = newText;
    // Rebuilds at once, glyphs included, even when the text is the same. A prompt that was dirty
    // stays so and remains hidden in Render until RefreshIfNeeded.
    Rebuild();
}

// Sets each glyph's centre relative to the prompt's position. For widths 20 and 30 at scale 1 the
// total is 50: N centres the row with offsets -15 and 10, E ends it at the position with -40 and
// -15, and W starts it there with 40 and 15.
void Indicator::Layout(float newScale)
{
    synced_ = false;
    scale = newScale;
    float total = 0.0f;
    for (const Glyph& glyph : glyphs)
        total += glyph.size.x * scale;
    const auto how = static_cast<Alignment>(alignment);
    if (how == Alignment::N || how == Alignment::E) {
        float cursor = how == Alignment::N ? -total / 2 : -total;
        for (Glyph& glyph : glyphs) {
            glyph.offset.x = cursor + glyph.size.x * scale / 2;
            cursor += glyph.size.x * scale;
        }
    } else if (how == Alignment::W) {
        // The first glyph at the far right end.
        float cursor = total;
        for (Glyph& glyph : glyphs) {
            glyph.offset.x = cursor - glyph.size.x * scale / 2;
            cursor -= glyph.size.x * scale;
        }
    }
    for (Glyph& glyph : glyphs) {
        glyph.position = position;
        glyph.scale = scale;
        glyph.SyncSprite();
    }
}

// Moves the sprites without updating them, so synced_ is cleared and the next UpdateIfChanged runs
// a full Update.
void Indicator::SyncGlyphPositions()
{
    synced_ = false;
    for (Glyph& glyph : glyphs) {
        glyph.position = position;
        glyph.SyncSprite();
    }
}

// Copies the prompt's public fields into the glyphs, so a direct write to position, color or scale
// takes effect here. The offsets are not recomputed: a new scale needs Layout to space the row
// again.
void Indicator::Update(float seconds)
{
    for (Glyph& glyph : glyphs) {
        glyph.position = position;
        glyph.alpha = color.a;
        glyph.scale = scale;
        glyph.Update(seconds);
    }
    synced_ = true;
    syncedPosition_ = position;
    syncedAlpha_ = color.a;
    syncedScale_ = scale;
}

void Indicator::UpdateIfChanged()
{
    // The comparisons are exact, so even the smallest change triggers an update, and only
    // identical values skip it.
    if (!synced_ || !(position == syncedPosition_) || color.a != syncedAlpha_ || scale != syncedScale_)
        Update(0.0f);
}

void Indicator::Draw(ITextureBatch& batch)
{
    for (Glyph& glyph : glyphs) {
        // Uses the values already stored in the glyph. A change written straight to the prompt's
        // fields shows only after Update, Layout or one of the setters has passed it on.
        glyph.Update(0.0f);
        glyph.Draw(batch);
    }
}

void Indicator::Render(RenderContext& context)
{
    if (dirty || (position.x == 0.0f && position.y == 0.0f) || context.quadBatch == nullptr)
        return;
    for (Glyph& glyph : glyphs)
        glyph.Render(*context.quadBatch);
    if (!textLayout)
        return;
    // The text position is worked out anew from the prompt's current fields, whereas the glyphs
    // stand where they were last synced. Only the text is snapped to the pixel grid here.
    const fpVector2 at = SnapToPixel(GetTextPosition());
    Matrix4 matrix = Matrix4::Scaling(scale, scale, 1.0f);
    matrix.m[12] = at.x;
    matrix.m[13] = at.y;
    textQuads.Draw(textLayout, *context.quadBatch, color.ToPremultipliedRGBA8(), matrix);
}

// An empty row gives a rectangle of zero size at the prompt's position. The text is not included.
fpRect Indicator::GetBounds() const
{
    if (glyphs.empty())
        return fpRect(position.x, position.y, 0.0f, 0.0f);
    fpRect result;
    bool first = true;
    for (const Glyph& glyph : glyphs) {
        const float w = glyph.size.x * scale;
        const float h = glyph.size.y * scale;
        const fpRect box =
            Normalised(fpRect(position.x + glyph.offset.x - w / 2, position.y + glyph.offset.y - h / 2, w, h));
        // The first box is taken as it is, because a union with the default rectangle could
        // stretch the result towards a place where no glyph stands.
        result = first ? box : Union(result, box);
        first = false;
    }
    return result;
}

fpVector2 Indicator::GetTextPosition() const
{
    if (!textLayout)
        return fpVector2(0.0f, 0.0f);
    return TextPositionBeside(GetBounds());
}

fpVector2 Indicator::TextPositionBeside(const fpRect& bounds) const
{
    const float tw = textLayout->bounds.width * scale;
    const float th = textLayout->bounds.height * scale;
    const float gap = bounds.height * kTextGapOfHeight;
    // Surrounds the glyphs with room for the text on each side, with the gap only to the left and
    // right. For glyph bounds of 100 by 40 at the origin and a text of 60 by 20, the gap is 2 and
    // the box runs from (-62, -20) with size 224 by 80; text at its left edge ends at -2.
    const fpRect around(bounds.x - tw - gap, bounds.y - th, bounds.width + 2 * (tw + gap), bounds.height + 2 * th);
    return AlignInRect(around, fpVector2(tw, th), static_cast<Alignment>(alignment));
}

fpRect Indicator::GetBoundsWithText() const
{
    const fpRect bounds = GetBounds();
    if (!textLayout)
        return bounds;
    const fpVector2 at = TextPositionBeside(bounds);
    return Union(bounds, fpRect(at.x + textLayout->bounds.x, at.y + textLayout->bounds.y,
                                textLayout->bounds.width * scale, textLayout->bounds.height * scale));
}

void Indicator::SetPosition(const fpVector2& newPosition)
{
    position = newPosition;
    SyncGlyphPositions();
}

// Bytes become fractions, 255 giving 1.0. The glyphs take only the alpha, while the full colour
// tints the text in Render.
void Indicator::SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    synced_ = false;
    constexpr float kByte = 255.0f;
    color = Color4(r / kByte, g / kByte, b / kByte, a / kByte);
    for (Glyph& glyph : glyphs) {
        glyph.alpha = color.a;
        glyph.RefreshAlpha();
    }
}

} // namespace qrn
