#pragma once
// A marked route on a tile map, made for an evacuation or a zone objective.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

class OutputArchive;
class InputArchive;

#define QRN_ZONE_TYPE_WORDS(X)                                                                                         \
    X(Evacuation, 0, nullptr)                                                                                          \
    X(ZoneObjective, 1, nullptr)
QRN_VOCABULARY(ZoneType, int32_t, QRN_ZONE_TYPE_WORDS)

struct TileMapZone
{
    bool Active = false;
    ZoneType Type = ZoneType::Evacuation;
    std::vector<iVector2> Route;
    std::int32_t EntityId = 0;
    std::string Name;
    // The whole crew stood in it when last checked, so its banner showed; not saved.
    bool Entered = false;

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
};

} // namespace qrn
