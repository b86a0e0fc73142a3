/*
 * Reads one value with the stream operator >> straight from the caller's characters, then accepts
 * it only if nothing but white space follows; Parse turns a false result into its default.
 */
#include "Framework/Code/Common/Core/ParseSafe.h"

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Variant.h"

#include <cctype>
#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>

namespace qrn {
namespace ParseSafe {
namespace detail {

namespace {

// Read-only get area over the range itself; nothing is copied.
class RangeBuffer : public std::streambuf
{
public:
    explicit RangeBuffer(const_string_range text)
    {
        // setg wants a mutable pointer; no put area is set up, so the characters are only read.
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.length());
    }
};

} // namespace

template <class T>
bool IstreamParse(const_string_range text, T& out)
{
    RangeBuffer buffer(text);
    std::istream stream(&buffer);
    stream >> out;
    while (stream) {
        const int c = stream.get();
        // End of text is the success exit: "12 " read as a number arrives here, while "12x" sets
        // failbit at the x and leaves the loop.
        if (c == std::char_traits<char>::eof())
            return !stream.bad();
        if (!std::isspace(static_cast<unsigned char>(c)))
            stream.setstate(std::ios::failbit);
    }
    return false;
}

template bool IstreamParse<std::uint32_t>(const_string_range, std::uint32_t&);
template bool IstreamParse<std::string>(const_string_range, std::string&);
template bool IstreamParse<Color3>(const_string_range, Color3&);

} // namespace detail
} // namespace ParseSafe
} // namespace qrn
