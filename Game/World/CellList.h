#pragma once
// A list of map cells in a saved block: a varint count, then each cell as raw 8 bytes.
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class OutputArchive;
class InputArchive;

void WriteCellList(OutputArchive& archive, const std::vector<iVector2>& cells);
// The count is checked against the bytes left before the list is sized.
void ReadCellList(InputArchive& archive, std::vector<iVector2>& cells);

} // namespace qrn
