/*
 * Gives typed access to named values, merges one map into another and moves maps to and from
 * archives and out of XML. The getters go through Find and use the default only for an absent
 * name; a value that is present goes through its own conversion. XML loading stores plain text,
 * which those conversions interpret when it is read.
 */
#include "Framework/Code/Common/Core/PropertyMap.h"

#include "Framework/Code/Common/Core/Archive.h"

#include <pugixml.hpp>

#include <string_view>

namespace qrn {

int PropertyMap::GetInt(const char* name, int defaultValue) const
{
    const Variant* v = Find(name);
    return v != nullptr ? v->ToInt() : defaultValue;
}

bool PropertyMap::GetBool(const char* name, bool defaultValue) const
{
    const Variant* v = Find(name);
    return v != nullptr ? v->ToBool() : defaultValue;
}

float PropertyMap::GetFloat(const char* name, float defaultValue) const
{
    const Variant* v = Find(name);
    return v != nullptr ? v->ToFloat() : defaultValue;
}

std::string PropertyMap::GetString(const char* name, const std::string& defaultValue) const
{
    const Variant* v = Find(name);
    return v != nullptr ? v->ToString() : defaultValue;
}

const Variant* PropertyMap::Find(const char* name) const
{
    // The view avoids building a std::string for each lookup; name must not be null.
    const auto it = find(std::string_view(name));
    return it == end() ? nullptr : &it->second;
}

void PropertyMap::AddValues(const PropertyMap& source)
{
    for (const auto& [name, value] : source) {
        Variant& target = (*this)[name];
        // A fresh entry holds nothing yet, so it takes the source as it is.
        if (!target.IsSet()) {
            target = value;
            continue;
        }
        // The target's kind decides, not the source's: an int target stays int, and text that
        // reads as a number becomes a float.
        if (target.GetIndex() == Variant::IntIndex) {
            target = Variant(target.ToInt() + value.ToInt());
        } else if (target.GetIndex() == Variant::FloatIndex || target.CanConvertToFloat()) {
            const float added = value.CanConvertToFloat() ? value.ToFloat() : 0.0f;
            target = Variant(target.ToFloat() + added);
        } else if (target.CanConvertToBool()) {
            // Reached only after the numeric tests, so a target readable both ways sums instead of
            // oring.
            target = Variant(std::string(target.ToBool() || value.ToBool() ? "true" : "false"));
        } else {
            target = value;
        }
    }
}

// Entries go out in the hash map's own order, so only the leading count and the name-value pairing
// are fixed; Read expects the same layout.
void PropertyMap::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(static_cast<std::uint32_t>(size()));
    for (const auto& [name, value] : *this) {
        archive.WriteString(name);
        value.Write(archive);
    }
}

void PropertyMap::Read(InputArchive& archive)
{
    const std::uint32_t count = archive.ReadVarUInt();
    // Name length, version and set flag: at least three bytes per entry.
    archive.CheckCount(count, 3);
    // The count is checked before the old content goes and before it sizes the reserve.
    clear();
    reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name = archive.ReadString();
        Variant value;
        value.Read(archive);
        archive.Check(emplace(std::move(name), std::move(value)).second, "Duplicate key in map");
    }
}

void LoadXmlProperties(PropertyMap& map, pugi::xml_node node)
{
    for (pugi::xml_node property : node.children("Property")) {
        // One element can give several entries: attributes a="1" and b="2" make two.
        for (pugi::xml_attribute attribute : property.attributes())
            map[attribute.name()] = Variant(std::string(attribute.value()));
    }
}

} // namespace qrn
