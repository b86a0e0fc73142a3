/*
 * Splits a layout sprite's name into an item name, parts and attributes, and turns alignment and
 * resize words into anchor and stretch numbers. Parse fills the attribute map that the two lookups
 * read, so it has to run before them. The word parsers keep no state and write only to the number
 * passed in.
 */
#include "Framework/Code/Common/UI/MenuItemDescription.h"

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/UI/Surface.h"

namespace qrn {

namespace {

constexpr std::string_view kPartSeparator = "__";

} // namespace

bool MenuItemDescription::Parse(std::string_view spriteName)
{
    name.assign(spriteName);
    std::vector<size_t> separators;
    // The search resumes after both underscores, so separators never overlap: "a___b" gives the
    // name "a" and the part "_b".
    for (size_t at = spriteName.find(kPartSeparator); at != std::string_view::npos;
         at = spriteName.find(kPartSeparator, at + kPartSeparator.size()))
        separators.push_back(at);
    if (separators.empty())
        return false;
    parts.reserve(parts.size() + separators.size());
    for (size_t i = 0; i < separators.size(); ++i) {
        const size_t begin = separators[i] + kPartSeparator.size();
        const size_t end = i + 1 < separators.size() ? separators[i + 1] : spriteName.size();
        parts.emplace_back(std::string(spriteName.substr(begin, end - begin)));
    }
    name.resize(separators.front());
    // Runs over every kept part, so reuse without Clear applies the old ones again first. Only the
    // first "$" splits: "k$1$2" sets k to "1$2". A repeated key keeps its last value.
    for (const Variant& part : parts) {
        const std::string text = part.ToString();
        const size_t dollar = text.find('$');
        if (dollar != std::string::npos)
            attributes[text.substr(0, dollar)] = Variant(text.substr(dollar + 1));
    }
    return true;
}

void MenuItemDescription::Clear()
{
    name.clear();
    attributes.clear();
    parts.clear();
}

std::string MenuItemDescription::GetAttribute(std::string_view key) const
{
    const auto it = attributes.find(std::string(key));
    return it == attributes.end() ? std::string() : it->second.ToString();
}

bool MenuItemDescription::HasAttribute(std::string_view key) const
{
    // Tells an absent key from one set empty, as by "key$"; GetAttribute gives empty text for
    // both.
    return attributes.find(std::string(key)) != attributes.end();
}

bool ParseAlign(std::string_view text, int32_t& anchor)
{
    // The centre has no word of its own among the anchors of data files.
    if (text == "c") {
        anchor = ToNumber(Alignment::Centre);
        return true;
    }
    const std::optional<Alignment> found = FindWord<Alignment>(text);
    if (!found)
        return false;
    anchor = ToNumber(*found);
    return true;
}

bool ParseResize(std::string_view text, int32_t& stretch)
{
    const int32_t before = stretch;
    // Whole words are tested before letters, because "none" read letter by letter would set north
    // and east. They replace the old bits, while letters only add to them.
    if (text == "all") {
        stretch = kStretchAll;
    } else if (text == "none") {
        stretch = kStretchNone;
    } else {
        for (const char c : text) {
            switch (c) {
            case 'n':
                stretch |= kStretchNorth;
                break;
            case 's':
                stretch |= kStretchSouth;
                break;
            case 'e':
                stretch |= kStretchEast;
                break;
            case 'w':
                stretch |= kStretchWest;
                break;
            default:
                break;
            }
        }
    }
    return stretch != before;
}

} // namespace qrn
