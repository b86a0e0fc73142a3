// Particle files: the whole table read, then every root effect built, run and drawn a few steps.
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"
#include "Framework/Code/Common/Graphics/TextureSet.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {

namespace {

constexpr int kSteps = 8;
constexpr float kStepSeconds = 1.0f / 30.0f;
// Every level runs, so no subtree is left out.
constexpr std::int32_t kAllQualityLevels = 1 << 30;

// Counts quads; needs no image behind a texture.
class CountingBatch : public TextureBatchBase
{
public:
    CountingBatch() : TextureBatchBase(0) {}
    void AddQuad(const QuadDescription&) override { ++quads; }
    std::size_t quads = 0;

protected:
    void SetupState(OGLTextureEffect&, const VertexBufferEntry&) override {}
};

// Every texture a definition names, as one 64 by 64 picture.
void AddTextures(const ParticleEffectDefinition& definition, const Texture& picture, TextureSet& set)
{
    set.emplace(definition.texture, picture);
    for (const ParticleEffectDefinition& child : definition.children)
        AddTextures(child, picture, set);
}

} // namespace

FuzzOutcome FuzzParticles(const std::uint8_t* data, std::size_t size)
{
    pugi::xml_document document;
    if (!document.load_buffer(data, size))
        return FuzzOutcome::Refused;
    ParticleDefinitionTable table;
    try {
        table.LoadFromRoot(document.document_element(), "Effects/fuzz.pe");
    } catch (const std::runtime_error&) {
        // "Missing node: ", duplicates and nesting (AssertReleaseError derives from it).
        return FuzzOutcome::Refused;
    }
    auto physical = std::make_shared<PhysicalTexture>();
    physical->width = 64.0f;
    physical->height = 64.0f;
    const Texture picture = Texture::FromPhysical(physical);
    TextureSet textures;
    for (const auto& [name, definition] : table.GetDefinitions())
        AddTextures(definition, picture, textures);

    Random random(0x1234u, 0x5678u);
    Random* previous = GetGlobalRandom();
    SetGlobalRandom(&random);
    const std::int32_t quality = kAllQualityLevels;
    CountingBatch batch;
    for (const auto& [name, definition] : table.GetDefinitions()) {
        auto common = std::make_shared<ParticleCommon>();
        common->qualityLevel = &quality;
        common->gravity = {0.0f, 9.8f};
        ParticleEffect effect(table.Find(name.c_str()), nullptr, &textures, common);
        for (int step = 0; step < kSteps; ++step) {
            effect.Update(kStepSeconds, random);
            effect.Draw(batch, Matrix4::Identity());
        }
        effect.IsFinished();
    }
    SetGlobalRandom(previous);
    return FuzzOutcome::Accepted;
}

} // namespace qrn::fuzz
