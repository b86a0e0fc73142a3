/*
 * Turns words into a mask of link kinds: ParseKindList cuts a text at the delimiters, trims each
 * word and ORs in the bits from ParseKind, so repeats change nothing.
 */
#include "Game/Navigation/LinkKind.h"

#include "Game/World/Graph.h"

namespace qrn {

std::uint32_t Link::ParseKind(std::string_view word)
{
    return KindBits(ParseWord<LinkKind>(word, LinkKind::None));
}

std::uint32_t Link::ParseKindList(std::string_view delimiters, std::string_view trims, std::string_view text)
{
    std::uint32_t kinds = 0;
    std::size_t begin = text.find_first_not_of(delimiters);
    while (begin != std::string_view::npos) {
        const std::size_t end = text.find_first_of(delimiters, begin);
        std::string_view word = text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
        // With blanks as trims, "  Air " gives first 2 and length 4 - 2 + 1 = 3.
        const std::size_t first = word.find_first_not_of(trims);
        word = first == std::string_view::npos ? std::string_view{} : word.substr(first, word.find_last_not_of(trims) - first + 1);
        kinds |= ParseKind(word);
        begin = end == std::string_view::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return kinds;
}

} // namespace qrn
