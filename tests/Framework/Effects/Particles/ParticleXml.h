/*
 * Builds particle file texts from nested strings, reads one back into a definition and runs an
 * effect made from it. Param results join into the params of Effect, Effect results into the
 * children of another or into File, and names and values go in unescaped. ParticleRig takes the
 * whole path in its constructor, after which Step advances the effect with the rig's own
 * generator.
 */
#pragma once
// Particle file texts for the tests: parameters, definitions and whole files.
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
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

// An empty name or empty children leaves its element out, while Parameters is written even when
// params is empty.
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

// One definition and an effect of it, drawing from a generator of its own.
struct ParticleRig
{
    explicit ParticleRig(const std::string& params, const std::string& children = "",
                         const std::string& declaration = "Emitter", const TextureSet* textures = nullptr)
        : definition(ReadDefinition(Effect("fx", params, children, declaration)))
    {
        // The pointer refers to this rig's own member, so a later change of quality shows through
        // it. A copied rig would share common and still point at the first rig's quality.
        common->qualityLevel = &quality;
        effect = std::make_shared<ParticleEffect>(definition, nullptr, textures, common);
    }
    void Step(float dt, int times = 1)
    {
        // Step(0.1f, 10) makes ten updates of 0.1, not one of 1; a count of zero or less makes
        // none.
        for (int i = 0; i < times; ++i)
            effect->Update(dt, random);
    }
    std::size_t Count() const { return effect->GetParticles().size(); }

    std::int32_t quality = kDefaultParticleQualityLevel;
    ParticleEffectDefinition definition;
    std::shared_ptr<ParticleCommon> common = std::make_shared<ParticleCommon>();
    std::shared_ptr<ParticleEffect> effect;
    // Fixed seeds start every rig from the same generator state.
    Random random{1234u, 5678u};
};

} // namespace qrn::test
