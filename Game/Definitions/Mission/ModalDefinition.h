#pragma once
// A modal dialogue: title, text with arguments, reply buttons, and per reply
// the effects it has and the requirements it must meet.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

struct ModalResponseEntry
{
    std::string Name; // the element name
    std::unordered_map<std::string, std::string> Properties;
};

// Response index (the reply chosen) to its entries.
using ModalResponseMap = std::unordered_map<int32_t, std::vector<ModalResponseEntry>>;

// Every group from the first `group` child of `container` on, keyed by its
// OnResponse; entries add to the map, which is never emptied.
void ReadModalResponses(const pugi::xml_node& element, const char* container, const char* group,
                        ModalResponseMap& responses);

class ModalDefinition : public DefinitionBase_AutoDecl<ModalDefinition>
{
public:
    std::string Title; // localization keys
    std::string Text;
    std::string Type; // "question": a two-way question
    std::vector<std::string> Replies;
    std::vector<std::string> Arguments;
    ModalResponseMap ResponseEffects;
    ModalResponseMap ResponseRequirements;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(ModalDefinition);

} // namespace qrn
