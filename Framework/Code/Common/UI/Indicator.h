#pragma once
// A button prompt: the glyphs of the bindings an input action has on the device family in use
// (pictures from the device's glyph set, else key frames with the key's name), optionally with
// a short text beside them. Rebuilt when the device, the bindings or the fonts change.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/IIndicator.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/TextQuadCache.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/FrameQuadCache.h"

namespace qrn {

class Frame;
class MenuComponents;
class SpriteManager;
struct RenderContext;

// The frame key glyphs are drawn in ("<name>1" .. "<name>9").
inline constexpr const char* kIndicatorKeyFrameName = "Frames/Key/key";
// A plus glyph is this much larger than its picture.
inline constexpr float kIndicatorPlusScale = 1.5f;

class Indicator : public IIndicator
{
public:
    // One picture or key frame of the row.
    struct Glyph
    {
        // A binding's picture from the glyph set, else a key frame with the key's name; an empty
        // name is the "unassigned" key.
        static Glyph MakeKey(MenuComponents* components, const std::string& name, SpriteManager* glyphSet);
        // The set's "plus" at 1.5 times its size; empty (draws nothing) without one.
        static Glyph MakePlus(SpriteManager* glyphSet);

        void Measure();
        void SyncSprite();
        void Update(float seconds);
        void RefreshAlpha();
        void Draw(ITextureBatch& batch) const;
        // As Draw, the key frame and the key's name copied from the quads of the last draw while
        // they stay put.
        void Render(QuadBatch& batch);

        float alpha = 1.0f;
        float scale = 1.0f;
        fpVector2 position{0.0f, 0.0f};
        fpVector2 offset{0.0f, 0.0f};
        fpVector2 size{0.0f, 0.0f};
        std::shared_ptr<Frame> keyFrame;
        fpVector2 framePadding{0.0f, 0.0f};
        SpritePtr sprite;
        boost::intrusive_ptr<TextLayout> keyText;
        TextQuadCache keyQuads;
        FrameQuadCache keyFrameQuads;

    private:
        // Draws the picture, or places the key frame for its caller to draw; true, with the key
        // name's colour and matrix, when the name follows.
        bool DrawBehindName(ITextureBatch& batch, PackedColor& tint, Matrix4& matrix) const;
    };

    Indicator(MenuComponents* components, std::string action, std::string text, int32_t alignment,
              int32_t bindingIndex);
    ~Indicator() override;

    // Glyphs only, advanced by no time; no dirty or position test.
    void Draw(ITextureBatch& batch) override;
    fpRect GetBounds() const override;
    void SetPosition(const fpVector2& position) override;
    void SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;

    // Rebuilds when the device kind differs from the one built for, or after a change.
    void RefreshIfNeeded(const UserInput& input);
    // Whether RefreshIfNeeded would rebuild for this input.
    bool NeedsRefresh(const UserInput& input) const { return dirty || input.deviceKind != deviceKind; }
    void Rebuild();
    void SetText(const std::string& newText);
    void Layout(float newScale);
    void SyncGlyphPositions();
    void Update(float seconds);
    // Update(0) unless the glyphs are as the last update left them at this place, colour and
    // scale: a prompt placed again where it stood costs nothing.
    void UpdateIfChanged();
    // Glyphs and text; nothing while dirty or at exactly (0, 0).
    void Render(RenderContext& context);
    fpRect GetBoundsWithText() const;
    fpVector2 GetTextPosition() const;

    void OnBindingsChanged() { dirty = true; }
    void OnFontsReloaded();

    const std::string& GetAction() const { return action; }
    float GetScale() const { return scale; }

    fpVector2 position{0.0f, 0.0f};
    Color4 color = Color4::White();
    MenuComponents* components;
    std::string action;
    // The binding of the last piece that had exactly one bound alternative.
    std::string bindingName;
    std::string text;
    bool dirty = true;
    DeviceKind deviceKind = DeviceKind::MouseAndKeyboard;
    std::vector<Glyph> glyphs;
    boost::intrusive_ptr<TextLayout> textLayout;
    TextQuadCache textQuads; // the text's quads while it, its place and its colour stay
    int32_t alignment;
    float scale = 1.0f;
    int32_t bindingIndex;

private:
    // Where the text goes beside glyphs of these bounds; needs a text layout.
    fpVector2 TextPositionBeside(const fpRect& bounds) const;
    void AddBindingGlyph(std::string name, SpriteManager* glyphSet);
    void AddUnassignedGlyph();

    // Where, in what alpha and at what scale the last Update left the glyphs; cleared by
    // whatever else moves or rebuilds them.
    bool synced_ = false;
    fpVector2 syncedPosition_{0.0f, 0.0f};
    float syncedAlpha_ = 0.0f;
    float syncedScale_ = 0.0f;

    EventConnection bindingsConnection_;
    EventConnection fontsConnection_;
};

} // namespace qrn
