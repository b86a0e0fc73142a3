#include "Game/Definitions/ExperienceDefinition.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(ExperienceDefinition)

namespace {

class BadCast : public std::bad_cast {
 public:
  const char* what() const noexcept override { return "bad cast"; }
};

// A whole integer: optional sign and decimal digits, nothing else.
int32_t ParseWholeInt(const std::string& piece) {
  size_t i = (!piece.empty() && (piece[0] == '+' || piece[0] == '-')) ? 1 : 0;
  if (i == piece.size()) throw BadCast();
  int64_t value = 0;
  for (; i < piece.size(); ++i) {
    if (piece[i] < '0' || piece[i] > '9') throw BadCast();
    value = value * 10 + (piece[i] - '0');
    if (value > int64_t{INT32_MAX} + 1) throw BadCast();
  }
  if (piece[0] == '-') value = -value;
  if (value > INT32_MAX) throw BadCast();
  return static_cast<int32_t>(value);
}

}  // namespace

void ExperienceDefinition::Read(pugi::xml_node element) {
  const pugi::xml_node amounts = element.child("Amounts");
  if (!amounts) return;
  // Appended, never emptied: a template's or an overridden entry's amounts stay in front.
  // Every separator ends a piece, so adjacent ones make an empty piece, which fails.
  std::string piece;
  for (const char* c = amounts.child_value();; ++c) {
    if (*c != '\0' && std::strchr(";:, ", *c) == nullptr) {
      piece += *c;
      continue;
    }
    Amounts.push_back(ParseWholeInt(piece));
    piece.clear();
    if (*c == '\0') break;
  }
}

int32_t ExperienceDefinition::GetLevel(int32_t points, int32_t levelCount) const {
  for (size_t i = 0; i < Amounts.size(); ++i) {
    if (Amounts[i] > points) return static_cast<int32_t>(i) - 1;
  }
  return levelCount;
}

}  // namespace qrn
