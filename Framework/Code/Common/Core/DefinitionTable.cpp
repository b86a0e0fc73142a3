#include "Framework/Code/Common/Core/DefinitionTable.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/Xml.h"

namespace qrn {

namespace {

// Never destroyed: a table constructed before the registry is destroyed
// after it, and its destructor still unregisters here.
std::vector<DefinitionRegistryEntry>& Registry()
{
    static auto* registry = new std::vector<DefinitionRegistryEntry>();
    return *registry;
}

std::string DefinitionContext(const DefinitionTableBase& table, std::string_view name, const std::string& file)
{
    return "Definition " + table.Element + " definition '" + std::string(name) + "' in file '" + file + "'";
}

// What every definition's reader error becomes, so the element and the file
// show above the reader's own text.
[[noreturn]] void ThrowReadError(const DefinitionTableBase& table, const mapped_const_string_ref& name,
                                 const std::string& file, const std::exception& error)
{
    ThrowAssertReleaseError(("Could not read " + table.Element + " definition '" + name.str() + "' in file '" + file +
                             "', reason: " + error.what())
                                .c_str());
}

// The key query's result: an attribute's value, or the text of an element.
mapped_const_string_ref ReadKey(pugi::xml_node element, const std::string& key)
{
    const pugi::xpath_node result = XmlSelectNodeRequired(element, key.c_str());
    mapped_const_string_ref name;
    if (result.attribute())
        ConvertFieldText(result.attribute().value(), name);
    else
        ReadField(result.node(), nullptr, nullptr, name);
    return name;
}

// The template an element names: its attribute, else its child element; empty when it names none.
std::string TemplateOf(pugi::xml_node element)
{
    const char* name = "";
    if (!ReadField(element, nullptr, "Template", name))
        ReadField(element, "Template", nullptr, name);
    return name;
}

// The chain of templates the document's elements name from name's template on, when it comes back to
// name: "a -> b -> a". Empty when the chain ends, leaves the document or loops without name.
std::string TemplateCycle(const DefinitionTableBase& table, pugi::xml_node root, std::string_view name,
                          std::string_view templateName)
{
    std::unordered_map<std::string, std::string> templates;
    for (pugi::xml_node element = root.child(table.Element.c_str()); element;
         element = element.next_sibling(table.Element.c_str())) {
        try {
            templates.emplace(ReadKey(element, table.Key).str(), TemplateOf(element));
        } catch (const std::exception&) {
            // An element without its key fails when it is read itself.
        }
    }
    std::string chain(name);
    std::string current(templateName);
    for (std::size_t step = 0; step <= templates.size(); ++step) {
        chain += " -> " + current;
        if (current == name)
            return chain;
        const auto found = templates.find(current);
        if (found == templates.end() || found->second.empty())
            return {};
        current = found->second;
    }
    return {};
}

} // namespace

DefinitionBase::~DefinitionBase() = default;

void DefinitionBase::Resolve() {}

DefinitionTableBase::DefinitionTableBase(const char* rootElement, const char* element, const char* key,
                                         const char* file, int loadGroup)
    : RootElement(rootElement), Element(element), Key(key), File(file), LoadGroup(loadGroup), Index(11),
      AbstractDefinitions(11)
{
    Index.max_load_factor(1.0f);
    AbstractDefinitions.max_load_factor(1.0f);
}

DefinitionTableBase::~DefinitionTableBase()
{
    // A table that goes away (a test's local table) must not stay registered.
    auto& registry = Registry();
    registry.erase(std::remove_if(registry.begin(), registry.end(),
                                  [this](const DefinitionRegistryEntry& entry) { return entry.Table == this; }),
                   registry.end());
}

void DefinitionTableBase::Register(DefinitionTableBase* table, const std::string& file, int loadGroup)
{
    auto& registry = Registry();
    for (const DefinitionRegistryEntry& entry : registry) {
        if (entry.Table == table)
            return;
    }
    registry.push_back({table, file, loadGroup});
}

void DefinitionTableBase::Register(DefinitionTableBase* table)
{
    if (!table->File.empty())
        Register(table, table->File, table->LoadGroup);
}

const std::vector<DefinitionRegistryEntry>& DefinitionTableBase::Registered()
{
    return Registry();
}

void DefinitionTableBase::ResetRegistry()
{
    for (const DefinitionRegistryEntry& entry : Registry())
        entry.Table->Clear();
    Registry().clear();
    ForgetContentWarnings();
}

void DefinitionTableBase::Clear()
{
    Index.clear();
    AbstractDefinitions.clear();
    Definitions.clear();
}

std::ptrdiff_t DefinitionTableBase::FindIndex(std::string_view name) const
{
    if (Index.empty())
        return -1;
    const auto found = Index.find(name);
    return found == Index.end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
}

void DefinitionTableBase::ThrowNotFound(std::string_view name) const
{
    ThrowAssertReleaseError(("Definition not found: " + Element + " '" + std::string(name) + "'").c_str());
}

std::string DefinitionTableBase::WarningElement(std::string_view name) const
{
    return Element + " '" + std::string(name) + "'";
}

DefinitionBase* DefinitionTableBase::FindTemplate(std::string_view name, const DefinitionTableBase* table)
{
    const std::ptrdiff_t index = table->FindIndex(name);
    if (index >= 0)
        return table->Definitions[static_cast<std::size_t>(index)].get();
    const auto found = table->AbstractDefinitions.find(name);
    return found == table->AbstractDefinitions.end() ? nullptr : found->second.get();
}

void DefinitionTableBase::ReadElements(DefinitionTableBase* table, pugi::xml_node root, const std::string& file)
{
    for (pugi::xml_node element = root.child(table->Element.c_str()); element;
         element = element.next_sibling(table->Element.c_str())) {
        const mapped_const_string_ref name = ReadKey(element, table->Key);
        // The template is named by a child element "Template" or by an attribute of that name;
        // an element giving both must give one name.
        const char* templateName = "";
        const bool hasTemplateChild = ReadField(element, "Template", nullptr, templateName);
        const char* templateAttribute = "";
        if (ReadField(element, nullptr, "Template", templateAttribute)) {
            if (hasTemplateChild && std::string_view(templateName) != std::string_view(templateAttribute))
                ThrowAssertReleaseError(("The Template attribute '" + std::string(templateAttribute) +
                                         "' and the Template element '" + std::string(templateName) +
                                         "' name different templates. " + DefinitionContext(*table, name, file))
                                            .c_str());
            templateName = templateAttribute;
        }
        bool isAbstract = false;
        ReadField(element, nullptr, "Abstract", isAbstract);
        bool isOverride = false;
        ReadField(element, nullptr, "Override", isOverride);

        if (isOverride && isAbstract)
            ThrowAssertReleaseError(
                ("Override definitions cannot be abstract. " + DefinitionContext(*table, name, file)).c_str());

        const ContentScope scope(file, table->WarningElement(name.c_str()));
        const DefinitionBase* templateDefinition = nullptr;
        if (*templateName != 0) {
            if (isOverride)
                ThrowAssertReleaseError(
                    ("Override definitions should not specify templates. " + DefinitionContext(*table, name, file))
                        .c_str());
            templateDefinition = FindTemplate(templateName, table);
            // A template must be read before the definitions that use it, so a name read later, the
            // definition's own name or a cycle all find nothing here; each definition of a cycle that
            // finds its template unread says the whole cycle.
            if (templateDefinition == nullptr) {
                const std::string cycle = TemplateCycle(*table, root, name.c_str(), templateName);
                if (!cycle.empty())
                    WarnContent("Templates form a cycle, " + cycle + "; read without a template");
                else
                    WarnContent(std::string("Template '") + templateName + "' names no " + table->Element +
                                " definition read before this one; read without a template");
            }
        } else if (isOverride) {
            const std::ptrdiff_t index = table->FindIndex(name);
            if (index < 0)
                ThrowAssertReleaseError(("Override definitions must specify an existing definition to modify. " +
                                         DefinitionContext(*table, name, file))
                                            .c_str());
            try {
                table->Definitions[static_cast<std::size_t>(index)]->Read(element);
            } catch (const std::exception& error) {
                ThrowReadError(*table, name, file, error);
            }
            continue;
        }

        std::shared_ptr<DefinitionBase> definition = table->Create(templateDefinition);
        try {
            definition->Abstract = isAbstract;
            definition->Name = name;
            definition->SourceFile = mapped_const_string_ref::Intern(file.c_str());
            definition->Read(element);
            const std::string_view key(name.c_str());
            if (isAbstract) {
                // A concrete definition of the name wins over a later abstract one.
                if (table->FindIndex(key) < 0)
                    table->AbstractDefinitions.emplace(key, std::move(definition));
            } else if (table->AbstractDefinitions.find(key) == table->AbstractDefinitions.end()) {
                // The first concrete definition of a name wins; later ones are read and dropped.
                if (table->Index.emplace(key, table->Definitions.size()).second)
                    table->Definitions.push_back(std::move(definition));
            }
        } catch (const std::exception& error) {
            ThrowReadError(*table, name, file, error);
        }
    }
}

} // namespace qrn
