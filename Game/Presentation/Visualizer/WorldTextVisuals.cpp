/*
 * Keeps one drawable record per world text and refreshes it in two stages. Update lays out the
 * string, fetches the icon and moves the current position, angle and scale into the previous ones
 * before reading new values from the text. Interpolate then blends previous and current position
 * and scale into the drawn fields, leaving both ends untouched so it can run many times between
 * updates. Records point at their text without owning it, so a text must stay alive until it is
 * removed here.
 */
#include "Game/Presentation/Visualizer/WorldTextVisuals.h"

#include <algorithm>

#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/World/WorldText.h"

namespace qrn {

namespace {

// Texts are laid out round the origin and placed by their transform.
constexpr fpRect kLayoutBox(-1000.0f, -1000.0f, 2000.0f, 2000.0f);
// Centred both ways.
constexpr std::int32_t kCentred = 8;

} // namespace

WorldTextVisuals::WorldTextVisuals(TextureHandler* textures, FontSet* fonts) : textures_(textures), fonts_(fonts) {}

void WorldTextVisuals::Add(WorldText& text)
{
    auto visual = std::make_unique<WorldTextVisual>();
    visual->text = &text;
    visuals_.push_back(std::move(visual));
}

void WorldTextVisuals::Remove(std::uint32_t entityId)
{
    // Reads the id through the text pointer, so the text must still exist at this call. Records
    // without a text are dropped along the way.
    std::erase_if(visuals_, [entityId](const std::unique_ptr<WorldTextVisual>& v) {
        return v->text == nullptr || v->text->id.value == entityId;
    });
}

void WorldTextVisuals::Update()
{
    for (const std::unique_ptr<WorldTextVisual>& visual : visuals_) {
        WorldText& text = *visual->text;
        if (text.startDelay > 0.0f)
            continue;
        const WorldTextDefinition& definition = text.GetDefinition();
        if (!visual->layout || visual->laidOutText != text.text) {
            // A missing font lays out nothing; the text is not tried again until it changes.
            const Font* font = fonts_ != nullptr ? fonts_->FindFont(definition.Font.str()) : nullptr;
            visual->layout.reset(TextLayout::Create(text.text, textures_, font, kLayoutBox, kCentred));
            visual->laidOutText = text.text;
        }
        // Tried on each update until a texture arrives, then kept: a later change of the icon name
        // is not picked up. The text's own icon name wins over the definition's.
        if (!visual->icon.physical && textures_ != nullptr) {
            const std::string icon = !text.icon.empty() ? text.icon : definition.Icon.str();
            if (!icon.empty())
                visual->icon = textures_->GetTexture(icon);
        }
        // Must come before the new values are read, or both ends of the blend would be equal and
        // the text would jump from step to step.
        visual->previousPosition = visual->position;
        visual->previousAngle = visual->angle;
        visual->previousScale = visual->scale;
        visual->position = text.GetPosition();
        visual->angle = text.angle;
        visual->scale = text.scale;
        // On the first update past the delay there is no earlier step, so both ends are made
        // equal; otherwise the text would slide in from the record's default values.
        if (!visual->firstUpdate) {
            visual->previousPosition = visual->position;
            visual->previousAngle = visual->angle;
            visual->previousScale = visual->scale;
            visual->firstUpdate = true;
        }
    }
}

void WorldTextVisuals::Interpolate(float f)
{
    for (const std::unique_ptr<WorldTextVisual>& visual : visuals_) {
        // A text still waiting for its delay keeps what it shows.
        if (visual->text == nullptr || visual->text->startDelay > 0.0f)
            continue;
        // With x going from 10 to 14, a factor of 0.25 draws at 11.
        visual->drawnPosition = visual->previousPosition + (visual->position - visual->previousPosition) * f;
        visual->drawnScale = visual->previousScale + (visual->scale - visual->previousScale) * f;
    }
}

} // namespace qrn
