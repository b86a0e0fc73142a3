#pragma once
// A tile map's script graph slot. The script layer builds and runs the graph; the map keeps it
// and saves it. Until that layer fills it, a map's graph is empty.
#include <cstdint>

namespace qrn {

class OutputArchive;
class InputArchive;

class ScriptSystem
{
public:
    // Version 0, then the node, source and connection counts.
    void Write(OutputArchive& archive) const;
    // Only an empty graph reads here: a stored node is corrupt data.
    void Read(InputArchive& archive);
};

} // namespace qrn
