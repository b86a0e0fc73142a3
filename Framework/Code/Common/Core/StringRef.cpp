/*
 * Searches, trims, compares and splits text, and matches it against wildcard patterns. Range
 * methods return new ranges over the same characters and copy nothing, so the source must outlive
 * them; the functions returning std::string make copies. TakeToken is built from substr and the
 * find functions, and the string form of SplitLines from the range form.
 */
#include "Framework/Code/Common/Core/StringRef.h"

#include <boost/algorithm/string/finder.hpp>
#include <boost/algorithm/string/iter_find.hpp>
#include <boost/tokenizer.hpp>

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace qrn {

namespace detail {
const char g_emptyString[1] = {0};
} // namespace detail

namespace {

// strchr would also find the terminator, so a zero byte never counts as a member.
bool InSet(const char* set, char c)
{
    for (; *set != 0; ++set)
        if (*set == c)
            return true;
    return false;
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

std::ostream& operator<<(std::ostream& out, const_string_ref text)
{
    return out << text.c_str();
}

const_string_range const_string_range::substr(uint32_t pos, uint32_t count) const
{
    // A pos equal to the length is allowed and gives an empty range. Clamping count to length_ -
    // pos avoids overflow in pos + count: on 5 characters, substr(3, npos) yields 2.
    if (pos > length_)
        throw std::out_of_range("string_range::substr");
    return const_string_range(data_ + pos, std::min(count, length_ - pos));
}

uint32_t const_string_range::find_first_not_of(const char* set, uint32_t pos) const
{
    for (uint32_t i = pos; i < length_; ++i)
        if (!InSet(set, data_[i]))
            return i;
    return npos;
}

uint32_t const_string_range::find_last_of(const char* set) const
{
    // i stays one past the tested character, since an unsigned index could not drop below 0 to end
    // the loop.
    for (uint32_t i = length_; i > 0; --i)
        if (InSet(set, data_[i - 1]))
            return i - 1;
    return npos;
}

uint32_t const_string_range::find_last_not_of(const char* set) const
{
    for (uint32_t i = length_; i > 0; --i)
        if (!InSet(set, data_[i - 1]))
            return i - 1;
    return npos;
}

const_string_range const_string_range::trim_left(const char* set) const
{
    uint32_t i = find_first_not_of(set, 0);
    return substr(i == npos ? length_ : i);
}

uint32_t const_string_range::find(const char* needle, uint32_t n) const
{
    if (n == 0)
        return 0;
    if (n > length_)
        return npos;
    for (uint32_t i = 0; i + n <= length_; ++i)
        if (std::memcmp(data_ + i, needle, n) == 0)
            return i;
    return npos;
}

int const_string_range::compare(const char* text) const
{
    for (uint32_t i = 0; i < length_; ++i) {
        if (text[i] == 0)
            return 1;
        if (data_[i] != text[i])
            return static_cast<signed char>(data_[i]) - static_cast<signed char>(text[i]);
    }
    // The range ended first: 0 if text ends here too, otherwise its next character negated, so
    // "ab" against "abc" gives -99.
    return -static_cast<signed char>(text[length_]);
}

// With separators "," and trim " ", the range " a ,, b" is cut at 3, the token " a " trims to "a",
// and the range restarts at 5 as " b". A leading separator gives an empty token, so an empty token
// does not mean the range is used up.
const_string_range const_string_range::TakeToken(const_string_range& range, const char* separators, const char* trim)
{
    uint32_t pos = npos;
    for (uint32_t i = 0; i < range.length_; ++i)
        if (InSet(separators, range.data_[i])) {
            pos = i;
            break;
        }
    const uint32_t cut = std::min(pos, range.length_);

    const_string_range token = range.substr(0, cut);
    if (trim != nullptr && *trim != 0) {
        token = token.trim_left(trim);
        // npos + 1 wraps to 0: a token of trim characters only becomes empty.
        token = token.substr(0, token.find_last_not_of(trim) + 1);
    }

    const uint32_t rest = cut == range.length_ ? npos : range.find_first_not_of(separators, cut + 1);
    range = range.substr(std::min(range.length_, rest));
    return token;
}

int const_string_range::compare_range(const_string_range a, const_string_range b)
{
    const uint32_t n = std::min(a.length_, b.length_);
    if (n > 0)
        if (int c = std::memcmp(a.data_, b.data_, n); c != 0)
            return c;
    return static_cast<int>(static_cast<int64_t>(a.length_) - static_cast<int64_t>(b.length_));
}

std::vector<std::string> SplitList(const std::string& text, const char* separators)
{
    boost::char_separator<char> sep(separators, "");
    boost::tokenizer<boost::char_separator<char>> tokens(text, sep);
    return std::vector<std::string>(tokens.begin(), tokens.end());
}

std::vector<std::string> SplitString(const std::string& text, const std::string& separator)
{
    // An empty finder would never advance.
    if (separator.empty())
        return {text};
    std::vector<std::string> parts;
    boost::algorithm::iter_split(parts, text, boost::algorithm::first_finder(separator));
    return parts;
}

std::vector<const_string_range> SplitLines(const_string_range text)
{
    std::vector<const_string_range> lines;
    const uint32_t n = text.length();
    uint32_t i = 0;
    for (;;) {
        uint32_t j = i;
        while (j < n && !IsLineBreak(text[j]))
            ++j;
        // Added before the end test, so text ending in a break gets a final empty line and empty
        // text gives one empty line.
        lines.push_back(const_string_range(text.data() + i, j - i));
        if (j == n)
            break;
        i = j + 1;
        // A different break character right after the first belongs to the same break, a repeated
        // one starts a new line: "a\r\nb" is two lines, "a\n\nb" three.
        if (i < n && IsLineBreak(text[i]) && text[i] != text[j])
            ++i;
    }
    return lines;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (const const_string_range& line : SplitLines(const_string_range::FromString(text)))
        lines.push_back(line.str());
    return lines;
}

// Matches greedily and, on a mismatch, goes back only to the latest star, letting it swallow one
// more character. For "aab" against "*ab", the b fails at index 1, so matching resumes there right
// after the star and reaches the end.
bool WildcardMatch(const char* text, size_t length, const char* pattern)
{
    const char* p = pattern;
    const char* afterStar = nullptr;
    size_t retry = 0;
    size_t t = 0;
    while (t < length) {
        if (*p == '*') {
            if (p[1] == 0)
                return true;
            afterStar = ++p;
            retry = t + 1;
            continue;
        }
        // The zero test keeps a zero byte in text from matching the pattern's terminator and
        // moving p past it.
        if (*p != 0 && (*p == '?' || *p == text[t])) {
            ++p;
            ++t;
            continue;
        }
        if (afterStar == nullptr || retry >= length)
            return false;
        p = afterStar;
        t = retry++;
    }
    while (*p == '*')
        ++p;
    return *p == 0;
}

} // namespace qrn
