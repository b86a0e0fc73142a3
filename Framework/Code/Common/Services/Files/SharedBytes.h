#pragma once

#include <cstdint>
#include <memory>

namespace qrn {

// A whole file or archive in memory, shared by its readers.
using SharedBytes = std::shared_ptr<std::uint8_t[]>;

} // namespace qrn
