#pragma once
// A placed or attached visual and sound effect, switched by world events. Saved with the world
// only when persistent.
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/World/Entity.h"

namespace qrn {

class Effect : public Entity
{
public:
    explicit Effect(std::shared_ptr<const EffectDefinition> definition);
    ~Effect() override;

    // Loading switches an effect that waits for an event off again.
    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    const EffectDefinition& GetDefinition() const;

    std::string onEvent;
    std::string offEvent;
    std::string toggleEvent;
    ID attachedId;
    // A bone of the anchor's rigid character, "Muzzle" for an actor's weapon muzzle, or empty
    // for the anchor itself.
    mapped_const_string_ref boneName;
    float rotation = 0.0f;
    float depth = 0.0f;
    fpVector2 scale{1.0f, 1.0f};
    // Only drawn and updated while on screen.
    bool cullOffscreen = false;
    bool persistent = false;
    bool finished = false;
    bool on = true;
    bool restart = false;
    bool anchorLost = false;
    bool keepWhenFinished = false;
    bool lastFlag = false;
    // Shown in the loot-detection look (glows on usable objects); not saved.
    bool lootDetection = false;

private:
    std::shared_ptr<const EffectDefinition> m_definition;
};

} // namespace qrn
