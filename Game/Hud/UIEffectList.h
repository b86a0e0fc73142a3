#pragma once
// The small particle effects a HUD widget plays on itself ("button_select" and the like): spawned
// by name from the owner's particle manager, moved and scaled together, dropped when finished
// and drawn over the widget.

#include <memory>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class ParticleEffect;
class ParticleManager;
struct RenderContext;

class UIEffectList
{
public:
    UIEffectList() = default;
    explicit UIEffectList(ParticleManager* manager) : manager(manager) {}

    // False, spawning nothing, when allowDuplicate is off and an effect of that name runs.
    // Otherwise true, also when the manager has no such effect.
    bool Spawn(std::string_view name, bool allowDuplicate);
    // Owners pass their rectangle's centre each step, before Update.
    void SetPosition(const fpVector2& point);
    void SetScale(float scale);
    // Advances every effect and drops the finished ones, keeping the order of the rest.
    void Update(float seconds);
    // Premultiplied over what is drawn; leaves the batch in alpha blending with the identity.
    void Draw(RenderContext& context);

    bool IsEmpty() const { return effects.empty(); }
    // Whether an effect of that name is running.
    bool Contains(std::string_view name) const;

    ParticleManager* manager = nullptr; // not owned
    std::vector<std::shared_ptr<ParticleEffect>> effects;
};

} // namespace qrn
