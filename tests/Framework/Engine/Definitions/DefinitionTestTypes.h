#pragma once
// A small definition class and helpers shared by the definition tests.
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/Xml.h"
#include "tests/Support/XmlText.h"

namespace qrn::testing_definitions {

inline int g_reads = 0;

// Keeps every field the element leaves out; "Strict" elements need a Size.
struct TestDefinition : DefinitionBase_AutoDecl<TestDefinition>
{
    int Value = 7;
    std::string Label = "none";
    std::vector<std::string> Items; // appended to, so a template's come first
    std::string Source;             // the file this definition was read from last
    // Name of a definition of the other test table, checked by Resolve.
    std::string Partner;
    const DefinitionTable<TestDefinition>* PartnerTable = nullptr;
    bool PartnerFound = false;
    bool RequirePartner = false; // Resolve throws when the partner is not found
    int Resolves = 0;

    void Read(pugi::xml_node element) override
    {
        ++g_reads;
        ReadField(element, nullptr, "Value", Value);
        if (const char* label = nullptr; ReadField(element, "Label", nullptr, label))
            Label = label;
        ReadField(element, nullptr, "Source", Source);
        if (const char* partner = nullptr; ReadField(element, "Partner", nullptr, partner))
            Partner = partner;
        ReadField(element, nullptr, "RequirePartner", RequirePartner);
        for (pugi::xml_node item = element.child("Item"); item; item = item.next_sibling("Item"))
            ReadField(item, nullptr, nullptr, Items.emplace_back());
        bool strict = false;
        if (ReadField(element, nullptr, "Strict", strict) && strict)
            XmlGetChildRequired(element, "Size");
    }

    void Resolve() override
    {
        ++Resolves;
        PartnerFound = PartnerTable != nullptr && PartnerTable->Contains(Partner);
        if (RequirePartner && !PartnerFound)
            throw std::runtime_error("Partner '" + Partner + "' names no definition");
    }
};

using TestTable = DefinitionTable<TestDefinition>;

using test::CopyBytes;
using test::ErrorOf;

// Names of the table's concrete definitions in position order.
inline std::vector<std::string> Names(const TestTable& table)
{
    std::vector<std::string> names;
    for (const auto& definition : table.Definitions)
        names.push_back(definition->Name.str());
    return names;
}

} // namespace qrn::testing_definitions
