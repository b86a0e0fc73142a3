#include "Game/Hud/ObjectivesList.h"

#include <algorithm>

#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

namespace {

// A counter that has reached its goal, or a countdown with nothing left, gets no new line.
bool IsDone(std::int32_t progress, std::int32_t count)
{
    return (count >= 1 && progress == count) || (count == 0 && progress == 0);
}

} // namespace

ObjectivesList::ObjectivesList(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                               const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, kMenuItemNeverFocus)
{}

ObjectivesList::~ObjectivesList() = default;

std::string ObjectivesList::LineText(const Entry& entry)
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    std::string text = localization != nullptr && localization->HasString(entry.descriptionKey)
                           ? localization->GetString(entry.descriptionKey)
                           : entry.descriptionKey;
    if (entry.count > 0)
        text += " " + std::to_string(entry.progress) + "/" + std::to_string(entry.count);
    else if (entry.progress > 0)
        text += " " + std::to_string(entry.progress);
    return text;
}

void ObjectivesList::SetObjective(const std::string& objectiveName, const std::string& descriptionKey,
                                  std::int32_t progress, std::int32_t count)
{
    if (Entry* entry = FindEntry(objectiveName)) {
        if (entry->progress == progress && entry->count == count)
            return;
        entry->progress = progress;
        entry->count = count;
        if (entry->line)
            entry->line->SetText(LineText(*entry));
        return;
    }
    if (IsDone(progress, count))
        return;
    Entry& entry = entries.emplace_back();
    entry.name = objectiveName;
    entry.descriptionKey = descriptionKey;
    entry.progress = progress;
    entry.count = count;
    MenuItemDescription lineDescription;
    lineDescription.Parse(kLineName);
    entry.line = std::make_shared<Label>(components, nullptr, lineDescription, SpriteRef(), kMenuItemNeverFocus);
    entry.line->SetText(LineText(entry));
    AddChild(entry.line);
    PlaceLines();
}

ObjectivesList::Entry* ObjectivesList::FindEntry(std::string_view objectiveName)
{
    const auto it =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.name == objectiveName; });
    return it != entries.end() ? &*it : nullptr;
}

bool ObjectivesList::GetEntryRect(std::string_view objectiveName, fpRect& rect) const
{
    for (const Entry& entry : entries) {
        if (entry.name != objectiveName)
            continue;
        // The line follows the list when it moves; the stored rectangle only knows the last placing.
        rect = entry.line ? entry.line->screenRect : entry.screenRect;
        return true;
    }
    return false;
}

void ObjectivesList::Layout()
{
    MenuItem::Layout();
    PlaceLines();
}

void ObjectivesList::PlaceLines()
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        entry.screenRect =
            fpRect(screenRect.x, screenRect.y + kLineHeight * static_cast<float>(i), screenRect.width, kLineHeight);
        if (entry.line)
            entry.line->SetRect(entry.screenRect);
    }
}

void ObjectivesList::Update(const FrameParams& params)
{
    if (hidden)
        return;
    bool dropped = false;
    for (Entry& entry : entries) {
        if (!entry.finishing)
            continue;
        entry.finishTimer -= params.step;
        if (entry.finishTimer <= 0.0f) {
            if (entry.line)
                entry.line->RemoveFromParent();
            dropped = true;
        }
    }
    if (dropped) {
        std::erase_if(entries, [](const Entry& entry) { return entry.finishing && entry.finishTimer <= 0.0f; });
        PlaceLines();
    }
    MenuItem::Update(params);
}

} // namespace qrn
