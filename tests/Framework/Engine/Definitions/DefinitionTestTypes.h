#pragma once
// A small definition class and helpers shared by the definition tests.
#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Xml.h"

namespace qrn::testing_definitions {

inline int g_reads = 0;

// Keeps every field the element leaves out; "Strict" elements need a Size.
struct TestDefinition : DefinitionBase_AutoDecl<TestDefinition> {
    int Value = 7;
    std::string Label = "none";
    std::vector<std::string> Items;  // appended to, so a template's come first
    std::string Source;              // the file this definition was read from last
    // Name of a definition of the other test table, checked by Resolve.
    std::string Partner;
    const DefinitionTable<TestDefinition>* PartnerTable = nullptr;
    bool PartnerFound = false;
    int Resolves = 0;

    void Read(pugi::xml_node element) override
    {
        ++g_reads;
        Value = XmlReadAttributeInt(element, "Value", Value);
        Label = XmlReadChildText(element, "Label", Label.c_str());
        Source = XmlReadAttributeTextOr(element, "Source", Source.c_str());
        Partner = XmlReadChildText(element, "Partner", Partner.c_str());
        for (pugi::xml_node item = element.child("Item"); item; item = item.next_sibling("Item"))
            Items.push_back(item.text().get());
        if (XmlReadAttributeBool(element, "Strict", false))
            XmlGetChildRequired(element, "Size");
    }

    void Resolve() override
    {
        ++Resolves;
        PartnerFound = PartnerTable != nullptr && PartnerTable->Contains(Partner);
    }
};

using TestTable = DefinitionTable<TestDefinition>;

inline Xml::ByteArray CopyBytes(const std::string& text)
{
    Xml::ByteArray bytes(new std::uint8_t[text.size() + 1]);
    std::memcpy(bytes.get(), text.data(), text.size());
    return bytes;
}

template <class F>
std::string ErrorOf(F&& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// Names of the table's concrete definitions in position order.
inline std::vector<std::string> Names(const TestTable& table)
{
    std::vector<std::string> names;
    for (const auto& definition : table.Definitions)
        names.push_back(definition->Name.str());
    return names;
}

}  // namespace qrn::testing_definitions
