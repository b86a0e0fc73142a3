#pragma once
// One entry of the loot row: the entry's icon over a glow in its rarity's colour. A closed entry
// (a bag or chest) opens when activated; an opened one only answers with a press pulse. The icon
// grows while focused and pops as its container opens.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/Button.h"

namespace qrn {

class IngameEffects;
class ParticleEffect;
class ParticleManager;
class SpriteManager;
struct LootListEntry;

class LootMenuItem : public Button
{
public:
    static constexpr const char* kSprite = "lootmenuitem";
    static constexpr const char* kSelectSound = "menu_select";
    static constexpr float kPressPulseSeconds = 0.08f;
    static constexpr float kMaxFocusGlow = 0.25f;
    // The focus glow rises this much faster than it falls.
    static constexpr float kFocusGlowRise = 2.0f;
    static constexpr float kPopScale = 0.15f;

    // The item is made from "lootmenuitem" of the set, centred on the position (in its parent).
    LootMenuItem(SpriteManager* set, MenuComponents* components, MenuItem* parent, const fpVector2& position,
                 ParticleManager* particles, IngameEffects* effects);
    ~LootMenuItem() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    void OnActivate() override;

    // Shows the entry: closed while it holds anything, its icon asked for in the background, and
    // the glow of its rarity.
    void SetLoot(LootListEntry* entry);
    // Kept only when it is the texture asked for last.
    void OnTextureLoaded(const Texture& texture);
    // Starts the pop of an opening container.
    void StartPop(float seconds);
    // Adds an effect of the menu's particles that plays where the item is until it ends.
    void AddOpeningEffect(const char* name);
    // The icon's scale this frame: grown by the focus glow, pressed in by the pulse, not popping.
    float IconScale() const;
    // The extra scale of the pop this frame.
    float PopScale() const;

    bool focusedInRow = false;
    bool examined = false;
    fpRect spriteBounds;
    bool opened = false;
    LootListEntry* entry = nullptr;
    ParticleManager* particles = nullptr;
    IngameEffects* effects = nullptr;
    std::shared_ptr<ParticleEffect> glow;
    std::list<std::shared_ptr<ParticleEffect>> openingEffects;
    Texture icon;
    std::string requestedTexture;
    float pressPulse = 0.0f;
    int32_t rarity = 0;
    float glowFade = 1.0f;
    float focusGlow = 0.0f;
    float popTimer = 0.0f;
    float popLength = 0.0f;

private:
    void ReleaseIcon();
    void DrawEffect(RenderContext& context, ParticleEffect& effect, float scale, uint8_t alpha) const;
};

} // namespace qrn
