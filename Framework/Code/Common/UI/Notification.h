#pragma once
// Short messages drawn over everything in the top-left corner of a view: a laid-out text or a
// turning icon. Any thread may add one; the main thread shows, ages and drops them.
#include <cstdint>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"

namespace qrn {

struct RenderContext;

class Notification
{
public:
    // A text or icon notification lives this long at full strength before its fade-out.
    static constexpr float kShownSeconds = 1.7f;
    static constexpr float kFadeSeconds = 0.8f;
    // The text notification's box and placement in view units.
    static constexpr fpRect kTextRect{0.0f, 0.0f, 600.0f, 1000.0f};
    static constexpr int32_t kTextAlignment = 8; // top-left
    static constexpr int32_t kTextLayoutMode = 1;

    virtual ~Notification() = default;
    virtual void Update(float step);
    // Width and height in view units.
    virtual fpVector2 GetSize() const = 0;
    // Top-left corner at position.
    virtual void Draw(const fpVector2& position, RenderContext& context) = 0;
    // True asks for removal at once.
    virtual bool IsDone() const;

    // Starts the life timer once, adding seconds to what is left.
    void Start(float seconds);
    // 1 until the fade time is left, then the fade curve down to 0.
    float GetFadeFactor() const;

    // Lays the text out in the notification font and adds it for that view. Nothing while the
    // program's notifications have no font.
    static void ShowText(const std::string& text, int32_t viewIndex);

    bool started = false;
    float timer = kFadeSeconds;
    float fadeTime = kFadeSeconds;
    EasingType fadeEasing = EasingType::Linear;
    int32_t view = 0;
};

// Fades in over 0.1 s, like both kinds.
class FontLayoutNotification : public Notification
{
public:
    explicit FontLayoutNotification(boost::intrusive_ptr<TextLayout> layout);
    void Update(float step) override;
    fpVector2 GetSize() const override;
    void Draw(const fpVector2& position, RenderContext& context) override;

    boost::intrusive_ptr<TextLayout> layout;
    float alpha = 0.0f;
};

class TextureNotification : public Notification
{
public:
    // Turns at spinSpeed radians per second, drawn at the scale.
    TextureNotification(Texture texture, float spinSpeed, float scale);
    void Update(float step) override;
    fpVector2 GetSize() const override;
    void Draw(const fpVector2& position, RenderContext& context) override;

    Texture texture;
    float alpha = 0.0f;
    float spinSpeed = 0.0f;
    float scale = 1.0f;
    float angle = 0.0f;
};

} // namespace qrn
