#pragma once
// A small animated mark of a mission's briefing and summary: a star, a crew place, a chest. Its
// sprite has the labels "frozen" (not earned), "intro" (being revealed, then "idle"), "idle"
// (earned) and "outro" (taken away, stays at its end); each label shows one child that plays.
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/Sprite.h"

namespace qrn {

class ITextureBatch;

class MissionInfoIcon
{
public:
    static constexpr const char* kFrozen = "frozen";
    static constexpr const char* kIntro = "intro";
    static constexpr const char* kIdle = "idle";
    static constexpr const char* kOutro = "outro";

    // Starts "frozen".
    explicit MissionInfoIcon(SpritePtr sprite);

    // Only from "frozen": "intro" when animated, else "idle".
    void Show(bool animated);
    // Only from "idle" or "frozen": "outro" when animated, else "frozen".
    void Hide(bool animated);
    // A finished "intro" goes on to "idle"; then the sprite advances.
    void Update(float dt);
    void Draw(ITextureBatch& batch);

    void SetPosition(const fpVector2& position);
    void SetAlpha(float alpha);
    const std::string& GetLabel() const { return label_; }
    Sprite* GetSprite() const { return sprite_.get(); }

private:
    void JumpTo(const char* label);

    SpritePtr sprite_;
    std::string label_;
};

} // namespace qrn
