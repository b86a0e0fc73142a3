#pragma once
// The records that join script nodes: the graph's boolean connection, and the level data's
// description of a connection to a world entity that a node's Bind receives.
#include <cstdint>
#include <string_view>

namespace qrn {

struct ScriptConnection
{
    std::int32_t source = -1; // node index
    std::int32_t target = -1; // node index
    bool value = false;
    std::uint32_t frame = 0; // propagation frame of the last write
};

// Views into the level data; valid only during the Bind call.
struct ScriptConnectionDescription
{
    std::string_view sourceContact;
    std::string_view targetContact;
    std::int32_t targetId = 0;
};

} // namespace qrn
