#pragma once
// One application of a status modifier on a unit.
#include <cstdint>
#include <vector>

namespace qrn {

class InputArchive;
class ModifierDefinition;
class OutputArchive;

struct ModifierInstance
{
    // The saved block's least size: version, rounds, flag, empty list, value, empty name.
    static constexpr std::uint32_t kMinBlockBytes = 12;

    std::int32_t roundsLeft = 0;
    bool active = true;
    // The ids of the ongoing effects the modifier shows on the unit.
    std::vector<std::int32_t> values;
    // The id of the unit that applied it; 0 when unknown.
    std::int32_t value = 0;
    const ModifierDefinition* definition = nullptr; // not owned
    // Not saved: its arrival (text, bark, effects) is still to be shown. A loaded instance has
    // shown it before the save, and its effects were saved with the World.
    bool isNew = true;

    void Write(OutputArchive& archive) const;
    // "Invalid modifier definition" for a name the modifier table lacks.
    void Read(InputArchive& archive);
};

} // namespace qrn
