#pragma once
// One objective of the mission objectives screen, made from the sprite "mission_objective_item":
// its text with its progress in "label_objective", and "button_item" shown toggled once it is done.
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class SpriteManager;

class MissionObjectiveItem : public MenuItem
{
public:
    static constexpr const char* kSpriteName = "mission_objective_item";
    static constexpr float kDoneAlpha = 0.4f;

    // Throws, naming the sprite, when the set has no such sprite. The position is in the parent;
    // the caller adds the item to the parent's children.
    MissionObjectiveItem(SpriteManager* set, MenuComponents* components, MenuItem* parent, const fpVector2& position,
                         std::string textKey, std::int32_t progress, std::int32_t count);
    ~MissionObjectiveItem() override;

    // Writes the localized text with its progress into "label_objective".
    void Refresh();
    // Shows the objective completed.
    void SetDone();

    EventConnection languageConnection;
    MenuItem* button = nullptr; // "button_item", a child
    std::string textKey;
    std::int32_t progress = 0;
    std::int32_t count = 0;
};

} // namespace qrn
