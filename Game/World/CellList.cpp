/*
 * Saves and loads a vector of map cells; both functions must keep the same order of count and
 * cells.
 */
#include "Game/World/CellList.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

void WriteCellList(OutputArchive& archive, const std::vector<iVector2>& cells)
{
    archive.WriteVarUInt(static_cast<std::uint32_t>(cells.size()));
    for (const iVector2& cell : cells)
        archive.WriteRaw8(cell);
}

void ReadCellList(InputArchive& archive, std::vector<iVector2>& cells)
{
    const std::uint32_t count = archive.ReadVarUInt();
    // Must come before assign: a damaged count could otherwise size the vector to gigabytes.
    archive.CheckCount(count, sizeof(iVector2));
    cells.assign(count, iVector2{});
    for (iVector2& cell : cells)
        archive.ReadRaw8(cell);
}

} // namespace qrn
