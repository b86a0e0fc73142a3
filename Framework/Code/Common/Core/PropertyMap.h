#pragma once
// Named Variant values, filled from "Property" elements and saved with game objects.

#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Core/Variant.h"

#include <string>
#include <unordered_map>

namespace pugi {
class xml_node;
}

namespace qrn {

class OutputArchive;
class InputArchive;

// Searchable with a plain text name as well as an owned string.
class PropertyMap : public std::unordered_map<std::string, Variant, StringRefsHash, StringRefsEqual>
{
public:
    // ToInt of the named value, or the default when the name is absent.
    int GetInt(const char* name, int defaultValue) const;
    // ToBool, ToFloat or ToString of the named value, or the default when the name is absent.
    bool GetBool(const char* name, bool defaultValue) const;
    float GetFloat(const char* name, float defaultValue) const;
    std::string GetString(const char* name, const std::string& defaultValue) const;
    // The named value, or null.
    const Variant* Find(const char* name) const;
    // Adds every entry of the source into this map, making missing ones: an int sums as int, a
    // value that reads as a number sums as float (unreadable values count 0), a bool ors, any
    // other takes the source's value.
    void AddValues(const PropertyMap& source);

    void Write(OutputArchive& archive) const;
    // Replaces the content; a repeated name is corrupt data.
    void Read(InputArchive& archive);
};

// Every attribute of every "Property" child, in document order; a later name overwrites.
void LoadXmlProperties(PropertyMap& map, pugi::xml_node node);

} // namespace qrn
