#pragma once
// The definitions texts use besides fonts: pictures the mark-up puts into a line, and the
// scales a label tries until its text fits.

#include "Framework/Code/Common/Core/DefinitionTable.h"

#include <cstdint>
#include <string_view>

namespace qrn {

// One picture of "Definitions/textitems.xml".
class TextItemDefinition : public DefinitionBase_AutoDecl<TextItemDefinition>
{
public:
    void Read(pugi::xml_node element) override;

    static DefinitionTable<TextItemDefinition>& Table();
    static const TextItemDefinition* Find(std::string_view name) { return Table().Find(name); }

    mapped_const_string_ref image;
    // Of the picture's centre from the middle of the line, in pixels.
    int32_t centerOffsetY = 0;
    float scale = 1.0f;
    // Whether the text's current colour tints the picture.
    bool tintable = false;
};

// One entry of "Definitions/textsettings.xml".
class TextSettingsDefinition : public DefinitionBase_AutoDecl<TextSettingsDefinition>
{
public:
    void Read(pugi::xml_node element) override;

    static DefinitionTable<TextSettingsDefinition>& Table();
    static const TextSettingsDefinition* Find(std::string_view name) { return Table().Find(name); }

    mapped_const_string_ref font;
    // The first and the last scale tried, and the steps between them.
    float baseScale = 1.0f;
    float dynamicScaleMin = 1.0f;
    int32_t dynamicScaleAttempts = 3;
};

// For the definition catalogue.
DefinitionTableBase& TextItemDefinitionTable();
DefinitionTableBase& TextSettingsDefinitionTable();

} // namespace qrn
