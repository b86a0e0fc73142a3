#pragma once
// A floating text (damage numbers, notices) that the presentation animates and removes. Never
// saved with the world: it keeps the plain Entity block.
#include <cstdint>
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/Color.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/World/Entity.h"
#include "Game/World/FadeTimer.h"

namespace qrn {

class WorldText : public Entity
{
public:
    explicit WorldText(std::shared_ptr<const WorldTextDefinition> definition);
    ~WorldText() override;

    const WorldTextDefinition& GetDefinition() const;

    std::string text;
    // Moves with the Entity's velocity, set from the definition.
    Color4 color;
    std::string icon;
    float scale = 1.0f;
    float age = 0.0f;
    // The kind byte of the timer is not used here.
    FadeTimer fade;
    // Working values of the presentation.
    std::int32_t workingValues[6] = {0, 0, 0, 0, 0, 0};
    // The format argument of the text (an icon name, a value).
    std::string argument;
    // Seconds before the text starts moving and showing.
    float startDelay = 0.0f;
    // The object the text follows; none.
    Entity::ID attachedId;
    // Motion gathered while attached, world units.
    fpVector2 attachedOffset;
    float scaleTimer = 0.0f;
    float popTimer = 0.0f;

private:
    std::shared_ptr<const WorldTextDefinition> m_definition;
};

} // namespace qrn
