#pragma once

#include <cstdint>
#include <string>

namespace qrn {

// What a debug key names: a switch that stays on until switched off, or a one-shot command whose
// reader clears it.
enum class DebugKeyKind : int32_t
{
    Switch = 0,
    Command = 1,
};

// Names a debug switch (kind 0) or one-shot command (kind 1). Building one registers nothing: a
// key is usable once it is declared in a DebugKeyRegistry.
struct DebugCommandKey
{
    DebugCommandKey(int32_t kind, std::string category, std::string name);
    DebugCommandKey(DebugKeyKind kind, std::string category, std::string name);

    int32_t kind;
    std::string category;
    std::string name;
};

} // namespace qrn
