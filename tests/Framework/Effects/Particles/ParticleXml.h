#pragma once
// Particle file texts for the tests: parameters, definitions and whole files.
#include <string>

#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "tests/Support/XmlText.h"

namespace qrn::test {

// <Parameter><Name>name</Name><Value>value</Value>subs</Parameter>; subs are more parameters.
inline std::string Param(const std::string& name, const std::string& value, const std::string& subs = "")
{
    std::string text = "<Parameter><Name>" + name + "</Name><Value>" + value + "</Value>";
    if (!subs.empty())
        text += "<Parameters>" + subs + "</Parameters>";
    return text + "</Parameter>";
}

inline std::string Effect(const std::string& name, const std::string& params, const std::string& children = "",
                          const std::string& declaration = "Emitter")
{
    std::string text = "<ParticleEffect>";
    if (!name.empty())
        text += "<Name>" + name + "</Name>";
    text += "<Declaration>" + declaration + "</Declaration><Parameters>" + params + "</Parameters>";
    if (!children.empty())
        text += "<Children>" + children + "</Children>";
    return text + "</ParticleEffect>";
}

inline std::string File(const std::string& effects)
{
    return "<ParticleEffects>" + effects + "</ParticleEffects>";
}

// Reads the first element of the text as one definition.
inline ParticleEffectDefinition ReadDefinition(const std::string& xml, const std::string& fileName = "test.pe")
{
    XmlText text(xml);
    ParticleReadContext context;
    context.fileName = fileName;
    ParticleEffectDefinition definition;
    definition.Read(text.Root(), context);
    return definition;
}

} // namespace qrn::test
