#include "Game/Definitions/AnchorCorner.h"

#include <cstring>

namespace qrn {

AnchorCorner ParseAnchorCorner(const char* text) {
  if (text == nullptr || *text == '\0') return AnchorCorner::BottomRight;
  if (std::strcmp(text, "BottomLeft") == 0) return AnchorCorner::BottomLeft;
  if (std::strcmp(text, "TopLeft") == 0) return AnchorCorner::TopLeft;
  if (std::strcmp(text, "TopRight") == 0) return AnchorCorner::TopRight;
  return AnchorCorner::BottomRight;
}

}  // namespace qrn
