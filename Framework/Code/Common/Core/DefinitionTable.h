#pragma once
// Read-only game data: one table per definition class, filled from XML by
// load group and looked up by name. Tables are registered explicitly, in
// catalogue order, because that order is the load order within a group.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Core/StringPool.h"

namespace pugi {
class xml_node;
}

namespace qrn {

class DefinitionBase
{
public:
    DefinitionBase() = default;
    DefinitionBase(const DefinitionBase&) = default;
    DefinitionBase& operator=(const DefinitionBase&) = default;
    virtual ~DefinitionBase();

    // Reads the element onto this object; everything the element leaves out
    // keeps its current value, so templates and overrides may be partial.
    virtual void Read(pugi::xml_node element) = 0;
    // Called once per definition after its whole load group is read.
    virtual void Resolve();

    mapped_const_string_ref Name;
    // The file the definition was read from.
    mapped_const_string_ref SourceFile;
    bool Abstract = false;
};

template <class T>
class DefinitionBase_AutoDecl : public DefinitionBase
{
public:
    ~DefinitionBase_AutoDecl() override = default;
};

class DefinitionTableBase;

struct DefinitionRegistryEntry
{
    DefinitionTableBase* Table;
    std::string File;
    int LoadGroup;
};

class DefinitionTableBase
{
public:
    // Names are kept; registration is a separate, explicit step.
    DefinitionTableBase(const char* rootElement, const char* element, const char* key, const char* file, int loadGroup);
    virtual ~DefinitionTableBase();
    DefinitionTableBase(const DefinitionTableBase&) = delete;
    DefinitionTableBase& operator=(const DefinitionTableBase&) = delete;

    // A new definition, a copy of the template when one is given.
    virtual std::shared_ptr<DefinitionBase> Create(const DefinitionBase* templateDefinition) const = 0;

    // Appends to the registry (a table already registered is not added
    // again). The one-argument form uses the table's own file and group and
    // registers nothing when the file is empty.
    static void Register(DefinitionTableBase* table, const std::string& file, int loadGroup);
    static void Register(DefinitionTableBase* table);
    static const std::vector<DefinitionRegistryEntry>& Registered();
    // Empties every registered table, then the registry, and forgets the content warnings said: the end of a run
    // (the program's services call it).
    static void ResetRegistry();

    // Loading through the file layer is the services library's
    // (Services/DefinitionLoader.h).

    // Reads every element of the table's element name under the root; the
    // caller wraps the errors with the file-level message. An element names
    // its template by a child "Template" or a "Template" attribute (both: the
    // same name); "Abstract" and "Override" are attributes.
    static void ReadElements(DefinitionTableBase* table, pugi::xml_node root, const std::string& file);

    // The element content warnings name while a definition of the table is read or resolved.
    std::string WarningElement(std::string_view name) const;

    // Concrete definition of that name, else the abstract one, else null.
    static DefinitionBase* FindTemplate(std::string_view name, const DefinitionTableBase* table);

    // Position in Definitions, or -1.
    std::ptrdiff_t FindIndex(std::string_view name) const;
    bool Contains(std::string_view name) const { return FindIndex(name) >= 0; }
    // Drops every definition.
    void Clear();

    const std::string RootElement;
    const std::string Element;
    const std::string Key;
    const std::string File;
    const int LoadGroup;

    // Concrete definitions in the order first loaded; positions are stable.
    std::vector<std::shared_ptr<DefinitionBase>> Definitions;
    // Keys view the definitions' interned names.
    std::unordered_map<std::string_view, std::size_t, StringRefsHash, StringRefsEqual> Index;
    std::unordered_map<std::string_view, std::shared_ptr<DefinitionBase>, StringRefsHash, StringRefsEqual>
        AbstractDefinitions;

protected:
    [[noreturn]] void ThrowNotFound(std::string_view name) const;
};

template <class T>
class DefinitionTable : public DefinitionTableBase
{
public:
    using DefinitionTableBase::DefinitionTableBase;

    std::shared_ptr<DefinitionBase> Create(const DefinitionBase* templateDefinition) const override
    {
        auto definition = std::make_shared<T>();
        if (templateDefinition != nullptr)
            *definition = static_cast<const T&>(*templateDefinition);
        return definition;
    }

    // The name must exist; an absent one throws AssertReleaseError.
    const T& Get(std::string_view name) const
    {
        const T* definition = Find(name);
        if (definition == nullptr)
            ThrowNotFound(name);
        return *definition;
    }

    const T* Find(std::string_view name) const
    {
        const std::ptrdiff_t index = FindIndex(name);
        return index < 0 ? nullptr : static_cast<const T*>(Definitions[static_cast<std::size_t>(index)].get());
    }

    std::shared_ptr<const T> GetShared(std::string_view name) const
    {
        const std::ptrdiff_t index = FindIndex(name);
        if (index < 0)
            return {};
        return std::static_pointer_cast<const T>(Definitions[static_cast<std::size_t>(index)]);
    }

    // The definition at a table position (0 <= index < size()).
    const T& At(std::size_t index) const { return static_cast<const T&>(*Definitions[index]); }
    std::size_t size() const { return Definitions.size(); }
};

} // namespace qrn
