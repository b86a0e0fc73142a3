#pragma once

// Definition XML for the definition tests: elements loaded from text into a catalogue table, either
// through the element reader alone (the global table of the class, errors as the reader wraps them)
// or through the file loader (a fresh table, errors as a file load wraps them). Both run the real
// template, abstract and override rules.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/DefinitionTables.h"
#include "tests/Support/XmlText.h"

namespace qrn::test {

// Wraps elements in the table's root element.
inline std::string Document(const DefinitionTableBase& table, const std::string& elements)
{
    return "<" + table.RootElement + ">" + elements + "</" + table.RootElement + ">";
}

// ---- The element reader on the class's global table ----

template <class T>
DefinitionTable<T>& ClearTable()
{
    DefinitionTable<T>& table = TableOf<T>();
    table.Clear();
    return table;
}

// Reads the elements (without their root) into T's table, keeping what it holds.
template <class T>
void LoadElements(const std::string& elements)
{
    DefinitionTable<T>& table = TableOf<T>();
    const std::string text = Document(table, elements);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_string(text.c_str());
    if (!parsed)
        throw std::runtime_error(std::string("test XML does not parse: ") + parsed.description());
    DefinitionTableBase::ReadElements(&table, document.document_element(), "test.xml");
}

// Empties T's table, loads the elements and returns the definition named "T".
template <class T>
const T& LoadTarget(const std::string& elements)
{
    ClearTable<T>();
    LoadElements<T>(elements);
    return TableOf<T>().Get("T");
}

// One definition element named name: <Element><Name>name</Name>body</Element>.
template <class T>
std::string Element(const std::string& name, const std::string& body, const std::string& attributes = "")
{
    const std::string& element = TableOf<T>().Element;
    return "<" + element + attributes + "><Name>" + name + "</Name>" + body + "</" + element + ">";
}

// An abstract "Base" with baseBody, then "T" made from it with body.
template <class T>
std::string FromTemplate(const std::string& baseBody, const std::string& body)
{
    return Element<T>("Base", baseBody, " Abstract=\"1\"") + Element<T>("T", "<Template>Base</Template>" + body);
}

// "T" with baseBody, then an override of "T" with body.
template <class T>
std::string WithOverride(const std::string& baseBody, const std::string& body)
{
    return Element<T>("T", baseBody) + Element<T>("T", body, " Override=\"1\"");
}

// The message of the exception that loading the elements throws; empty when none.
template <class T>
std::string LoadError(const std::string& elements)
{
    ClearTable<T>();
    try {
        LoadElements<T>(elements);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// One row of a table of element-to-field cases: the elements to load (the one checked is "T")
// and the expectations on it.
template <class T>
struct FieldCase
{
    const char* Case;
    std::string Elements;
    std::function<void(const T&)> Check;
};

template <class T>
void RunFieldCases(const std::vector<FieldCase<T>>& cases)
{
    for (const FieldCase<T>& c : cases) {
        SCOPED_TRACE(c.Case);
        try {
            c.Check(LoadTarget<T>(c.Elements));
        } catch (const std::exception& error) {
            ADD_FAILURE() << "load failed: " << error.what();
        }
    }
}

// ---- The file loader on a fresh table ----

template <class T>
std::unique_ptr<DefinitionTable<T>> MakeTable(const char* className)
{
    const CatalogueEntry& entry = FindCatalogueEntry(className);
    return std::make_unique<DefinitionTable<T>>(entry.rootElement, entry.element, entry.key, "", entry.group);
}

// Loads the text (a whole document) as the file name given.
inline void LoadText(DefinitionTableBase& table, const std::string& text,
                     const std::string& file = "Definitions/test.xml")
{
    DefinitionLoader::LoadFileBytes(&table, file, CopyBytes(text), text.size());
}

// A table of class T holding the elements; throws what the loader throws.
template <class T>
std::unique_ptr<DefinitionTable<T>> Load(const char* className, const std::string& elements)
{
    auto table = MakeTable<T>(className);
    LoadText(*table, Document(*table, elements));
    return table;
}

// The message of what loading the elements throws; empty when nothing is thrown.
template <class T>
std::string LoadError(const char* className, const std::string& elements)
{
    try {
        Load<T>(className, elements);
    } catch (const std::exception& error) {
        return error.what();
    }
    return std::string();
}

} // namespace qrn::test
