/*
 * Reads a mission objective from XML: its plain fields, the item tied to it, and the events to run
 * on progress and on completion. Two field tables cover the flat values, while Read walks the
 * event lists itself because they nest. Progress stages end up sorted by count, whatever order the
 * data uses. The objective's name has to be set before Read, since the item takes it as its
 * initial name.
 */
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"

#include <algorithm>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(MissionObjectiveDefinition)

namespace {

using M = MissionObjectiveDefinition;

// Rows without a second argument read the child's text. Hidden and Reveal share one element: the
// flag is its text and Reveal is its attribute. The item and the events are absent here because
// Read handles them separately.
const FieldRow<M> kFields[] = {
    Field<&M::Type>("Type").Otherwise(ObjectiveType::KillAny),
    Field<&M::Target>("Target"),
    Field<&M::String>("String"),
    Field<&M::Description>("Description"),
    Field<&M::Pointer>("Pointer"),
    Field<&M::Count>("Count"),
    Field<&M::CanBlockUndock>("CanBlockUndock"),
    Field<&M::PointerVisibleThroughFOW>("PointerVisibleThroughFOW"),
    Field<&M::LockedRoom>("LockedRoom"),
    Field<&M::DisableOpenDoors>("DisableOpenDoors"),
    Field<&M::DoorIcon>("DoorIcon"),
    Field<&M::Hidden>("Hidden"),
    Field<&M::Reveal>("Hidden", "Reveal"),
    Field<&M::SkipCameraFocus>("SkipCameraFocus"),
    Field<&M::Reputation>("Reputation"),
    Field<&M::ExpReward>("ExpReward"),
};

const FieldRow<MissionItem> kItemFields[] = {
    Field<&MissionItem::Name>("Name"),
    Field<&MissionItem::Icon>("Icon"),
    Field<&MissionItem::Requires>("Requires"),
    Field<&MissionItem::Difficulty>("Difficulty"),
    Field<&MissionItem::Hidden>("Hidden"),
    Field<&MissionItem::Countdown>("Countdown"),
    List<&MissionItem::ExclusionGroups>("ExclusionGroups", "Group").IgnoreInherit(),
};

// Appends one action per child element, in document order and whatever the element's name;
// comments and loose text are skipped. It does not empty the list, so a caller that wants to
// replace the events clears it first, as Read does.
void ReadEvents(const pugi::xml_node& element, std::vector<EventAction>& events)
{
    for (const pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // The action is added first and then parsed in place, so the list already holds it while
        // ParseEventAction runs.
        ParseEventAction(events.emplace_back(), child);
    }
}

} // namespace

ObjectiveType ParseObjectiveType(const char* text)
{
    // KillAny is the fallback word value, the same one the Type row of the field table names; keep
    // the two in step.
    return ParseWord<ObjectiveType>(text, ObjectiveType::KillAny);
}

const char* GetObjectiveTypeName(int32_t type)
{
    // The number is cast without a range check, so WordOf receives it as it is.
    return WordOf(static_cast<ObjectiveType>(type));
}

void MissionObjectiveDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);

    // Must come before the item's fields are read: a Name inside MissionItem can then replace the
    // objective's name, whereas the reverse order would overwrite it. An objective without a
    // MissionItem element still gets an item named after itself.
    MissionItem.Name = Name.str();
    if (const pugi::xml_node item = element.child("MissionItem"))
        ReadFields(item, MissionItem, kItemFields);

    // A present element replaces the stages already held, even when it contains none; an absent
    // one leaves them alone. OnComplete below follows the same rule.
    if (const pugi::xml_node progress = element.child("OnProgressEvents")) {
        OnProgress.clear();
        // Every element from the first OnProgress on is a stage, whatever its name.
        for (pugi::xml_node stage = progress.child("OnProgress"); stage; stage = stage.next_sibling()) {
            if (stage.type() != pugi::node_element)
                continue;
            // The reference is valid only until the next stage is added, because growing the
            // vector may move its elements. Filling events.Events is fine, as that is a separate
            // vector.
            ObjectiveProgressEvents& events = OnProgress.emplace_back();
            // With no child name given, Count is taken from the stage element itself.
            ReadField(stage, nullptr, "Count", events.Count);
            ReadEvents(stage, events.Events);
        }
        // Orders the stages by ascending Count; the stable sort keeps stages of equal Count in
        // document order. Counts 5, 2, 5 become 2, 5, 5 with the first 5 still ahead of the
        // second.
        std::stable_sort(
            OnProgress.begin(), OnProgress.end(),
            [](const ObjectiveProgressEvents& a, const ObjectiveProgressEvents& b) { return a.Count < b.Count; });
    }
    if (const pugi::xml_node complete = element.child("OnComplete")) {
        OnComplete.clear();
        ReadEvents(complete, OnComplete);
    }
}

} // namespace qrn
