#pragma once

#include <cstdint>
#include <string>

namespace qrn {

// Names a debug switch (kind 0) or one-shot command (kind 1). Building one registers
// nothing: there is no registry, so every switch it names stays off.
struct DebugCommandKey
{
    DebugCommandKey(int32_t kind, std::string category, std::string name);

    int32_t kind;
    std::string category;
    std::string name;
};

} // namespace qrn
