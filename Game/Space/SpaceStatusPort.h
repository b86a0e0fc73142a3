#pragma once
// What the map's controller asks of the status overlay drawn over the map: quest pointers, small
// effects and the briefing of the ship's node. The overlay calls back to close the map or to
// interact with the ship's node. Every request may be ignored: travel, "activate" and Escape work
// without an overlay.
#include <functional>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class SpaceStatusPort
{
public:
    virtual ~SpaceStatusPort();

    // A quest's pointer at a map position, under the quest's name as its key.
    virtual void ShowPointer(const std::string& pointer, const std::string& key, const fpVector2& position)
    {
        (void)pointer;
        (void)key;
        (void)position;
    }
    // Forgets every pointer; the next quest-marker update asks again for those still wanted.
    virtual void ClearPointers() {}
    virtual void SpawnEffect(const std::string& effect, const fpVector2& position)
    {
        (void)effect;
        (void)position;
    }
    // Describes the ship's node anew.
    virtual void RefreshBriefing() {}
    // True when the overlay's briefing answers "menu_cancel" itself, through closeRequested; the
    // controller then leaves that key to it so one press is never answered twice.
    virtual bool AnswersCancel() const { return false; }

    // Set by the map's controller. closeRequested answers a cancel as the map's own key does: a
    // camera panned away returns to the ship first, then the map closes.
    std::function<void()> closeRequested;
    std::function<void()> interactRequested;
};

} // namespace qrn
