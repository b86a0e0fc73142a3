#pragma once
#include <string>
#include <vector>

#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

struct CutsceneText
{
    std::string Name; // text key
    float Duration = 0.0f;
};

struct CutsceneEntry
{
    std::string Name;
    std::vector<CutsceneText> Texts;
    std::string Audio;
    float StartOffset = 0.0f;
};

// A front-end cutscene: pictures, music, and entries of audio with timed subtitles.
class CutsceneDefinition : public DefinitionBase_AutoDecl<CutsceneDefinition>
{
public:
    mapped_const_string_ref LocalizedNameId;
    std::string SpriteSet;
    std::string Sprite;
    std::string Music;
    std::vector<CutsceneEntry> Entries;

    void Read(pugi::xml_node element) override;

    // The first entry of that name, or null.
    const CutsceneEntry* FindEntry(const std::string& name) const;
};

QRN_DECLARE_DEFINITION_TABLE(CutsceneDefinition);

} // namespace qrn
