#pragma once
// The status panel's list of objectives: one text line per shown objective, newest lowest. A line
// that is finishing stays for its finish timer and then leaves the list. The mission code feeds it
// through the status panel; the lines are laid out top-down from the list's own rectangle.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Label;

class ObjectivesList : public MenuItem
{
public:
    // Height of one line in design units.
    static constexpr float kLineHeight = 36.0f;
    // The layout name the lines are made with.
    static constexpr const char* kLineName = "label_objective__font$ingame_small";

    struct Entry
    {
        std::string name;
        std::string descriptionKey;
        std::int32_t progress = 0;
        std::int32_t count = 0;
        // Counts down while finishing; the entry goes once it reaches 0.
        float finishTimer = 0.0f;
        bool finishing = false;
        // Where the line is on screen, refreshed at each layout.
        fpRect screenRect;
        std::shared_ptr<Label> line;
    };

    ObjectivesList(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                   const SpriteRef& sprite);
    ~ObjectivesList() override;

    void Update(const FrameParams& params) override;
    void Layout() override;

    // Updates the entry of that name (only when progress or count changed), or adds one unless
    // the objective is already done (count above 0 reached, or both 0).
    void SetObjective(const std::string& name, const std::string& descriptionKey, std::int32_t progress,
                      std::int32_t count);
    Entry* FindEntry(std::string_view name);
    // The entry's screen rectangle; false when there is no entry of that name.
    bool GetEntryRect(std::string_view name, fpRect& rect) const;
    // What the entry's line reads: its localized description and its progress.
    static std::string LineText(const Entry& entry);

    std::vector<Entry> entries;

private:
    void PlaceLines();
};

} // namespace qrn
