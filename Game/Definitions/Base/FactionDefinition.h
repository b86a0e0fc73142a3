#pragma once
#include "Framework/Code/Common/Core/Color.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// How a faction is presented and which ship evacuates it.
class FactionDefinition : public DefinitionBase_AutoDecl<FactionDefinition>, public DefinitionLookup<FactionDefinition>
{
public:
    mapped_const_string_ref LocalizedNameId;
    mapped_const_string_ref Icon;
    bool IconFade = false;
    mapped_const_string_ref HealthTextureEmpty;
    mapped_const_string_ref HealthTextureFilled;
    Color4 HealthTextColor{0.0f, 0.0f, 0.0f, 0.0f};
    mapped_const_string_ref EvacPatchset;
    mapped_const_string_ref EvacPatch;
    mapped_const_string_ref EvacHull;
    mapped_const_string_ref ConversationBackground;
    mapped_const_string_ref ConversationPointer;
    Color4 ConversationTextColor{0.0f, 0.0f, 0.0f, 0.0f};
    Color4 ConversationNameColor{0.0f, 0.0f, 0.0f, 0.0f};
    Color4 ConversationReadMoreColor{0.0f, 0.0f, 0.0f, 0.0f};

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(FactionDefinition);

// The faction of an object's Faction name, which the data guarantees.
inline constexpr auto GetFactionByName = &FactionDefinition::Get;

} // namespace qrn
