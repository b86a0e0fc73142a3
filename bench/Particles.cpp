// Particle effects: Update of 10,000 live particles against a plain loop doing the same integration
// without sampling; Draw of them into the shared quad batch (without a GL context it keeps its
// bookkeeping and makes no GL call) against AddTransformed with matrices computed beforehand;
// reading "Effects/ingame.pe" against parsing it. Update and Draw must not allocate once running.
#include "bench/AllocationCount.h"
#include "bench/ContentFolder.h"

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/TextureSet.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kParticles = 10000;
constexpr float kStep = 1.0f / 60.0f;
// Room for the quads of all 10,000 particles at one each, with 6384 to spare.
constexpr uint32_t kBatchCapacity = 16384;
constexpr int32_t kAlphaBlend = 1;
constexpr float kGravityY = 9.8f;
// This and the three constants below repeat the settings in kEffect. They have to be changed
// together, or the plain loop no longer does the work it is compared with.
constexpr float kGravityScale = 0.5f;
constexpr float kAccelerationX = 3.0f;
constexpr float kDrag = 0.5f;
constexpr float kLife = 4.0f;

// Constant settings (no spread, no curves), infinite life so the count stays put.
const char* kEffect = R"(<ParticleEffect><Name>bench</Name><Declaration>Emitter</Declaration><Parameters>
<Parameter><Name>Texture</Name><Value>dot</Value></Parameter>
<Parameter><Name>ParticleInfinite</Name><Value>1</Value></Parameter>
<Parameter><Name>ParticleLife</Name><Value>4</Value></Parameter>
<Parameter><Name>ParticleGravityScale</Name><Value>0.5</Value></Parameter>
<Parameter><Name>ParticleAccelerationX</Name><Value>3</Value></Parameter>
<Parameter><Name>ParticleAirResistance</Name><Value>0.5</Value></Parameter>
<Parameter><Name>ParticleColor</Name><Value>0:255,255,255,255;0.5:255,128,0,200;1:0,0,0,0</Value></Parameter>
</Parameters></ParticleEffect>)";

// One live effect shared by the benchmarks: updates made by one are seen by those that run after
// it. The effect is declared last and so destroyed first, before the definition and the textures
// it was built on.
struct Scene
{
    qrn::Random random{3u, 4u};
    qrn::ParticleEffectDefinition definition;
    qrn::TextureSet textures;
    std::shared_ptr<qrn::ParticleEffect> effect;

    Scene()
    {
        qrn::SetGlobalRandom(&random);
        pugi::xml_document document;
        document.load_string(kEffect);
        qrn::ParticleReadContext context;
        definition.Read(document.document_element(), context);
        // Only the size is filled in, with no GL texture behind it.
        auto physical = std::make_shared<qrn::PhysicalTexture>();
        physical->width = 8.0f;
        physical->height = 8.0f;
        // The key has to match the Texture parameter in kEffect.
        textures["dot"] = qrn::Texture::FromPhysical(physical);
        auto common = std::make_shared<qrn::ParticleCommon>();
        common->gravity = {0.0f, kGravityY};
        // The effect is to hold only the particles spawned below, with none added by its own
        // emitter.
        common->stopped = true;
        effect = std::make_shared<qrn::ParticleEffect>(definition, nullptr, &textures, common);
        for (int i = 0; i < kParticles; ++i) {
            // Spreads the particles on a circle of radius 300. The last one has a = 9.999 radians,
            // about 1.6 turns.
            const float a = 0.001f * static_cast<float>(i);
            effect->SpawnParticle({std::cos(a) * 300.0f, std::sin(a) * 300.0f}, {std::sin(a) * 40.0f, 20.0f}, a,
                                  random);
            // SpawnParticle puts the new particle at the end, so back() is the one just made. Ages
            // are spread over the four seconds of life, e.g. particle 5000 has a = 5 and gets age
            // 1, so the colour curve is read all along its length and the particles do not all
            // start over in the same step.
            effect->GetParticles().back().age = std::fmod(a, kLife);
        }
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_ParticleUpdate(benchmark::State& state)
{
    Scene& scene = TheScene();
    // One step before counting, so that storage set up on first use is not charged to the loop.
    scene.effect->Update(kStep, scene.random);
    const std::size_t before = qrn::bench::AllocationCount();
    for (auto _ : state)
        scene.effect->Update(kStep, scene.random);
    // The total over all iterations, not an average, so even a single allocation shows.
    state.counters["allocations"] = static_cast<double>(qrn::bench::AllocationCount() - before);
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_ParticleUpdate);

// The same integration over plain arrays with the settings as constants.
void BM_PlainArrayIntegration(benchmark::State& state)
{
    Scene& scene = TheScene();
    // Copies, so the shared effect stays as it is. Entry i of the three arrays belongs to the same
    // particle.
    std::vector<qrn::Particle> particles = scene.effect->GetParticles();
    std::vector<qrn::ParticleMotion> motions = scene.effect->GetMotions();
    std::vector<float> lifetimes = scene.effect->GetLifetimes();
    for (auto _ : state) {
        for (std::size_t i = 0; i < particles.size(); ++i) {
            qrn::Particle& p = particles[i];
            qrn::ParticleMotion& m = motions[i];
            // The old velocity is kept because the position below moves by the mean of old and
            // new.
            const float vx = m.vx;
            const float vy = m.vy;
            float nvx = vx + kStep * kAccelerationX;
            // 9.8 * 0.5 * 100 is 490 units per second squared, about 8.17 more speed each step.
            float nvy = vy + kStep * (kGravityY * kGravityScale * 100.0f);
            // Drag takes a share of the speed: at 12 it takes 12 * 0.5 / 60 = 0.1 and leaves 11.9.
            // The clamp to the speed itself means drag can stop a particle but not turn it round.
            nvx -= std::clamp(nvx * kDrag * kStep, -std::fabs(nvx), std::fabs(nvx));
            nvy -= std::clamp(nvy * kDrag * kStep, -std::fabs(nvy), std::fabs(nvy));
            m.vx = nvx;
            m.vy = nvy;
            p.x += (vx + nvx) * 0.5f * kStep;
            p.y += (vy + nvy) * 0.5f * kStep;
            p.angle += m.spin * kStep;
            p.age += kStep;
            // An age of 4.01 with a lifetime of 4 starts again at 0.01. One subtraction is enough
            // as long as a step is shorter than the lifetime.
            if (p.age >= lifetimes[i])
                p.age -= lifetimes[i];
        }
        // Together with ClobberMemory this makes the compiler treat the results as read, so it
        // cannot drop the loop's work.
        benchmark::DoNotOptimize(particles.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_PlainArrayIntegration);

void BM_ParticleDraw(benchmark::State& state)
{
    Scene& scene = TheScene();
    qrn::QuadBatch batch(kBatchCapacity);
    // A full pass before the count is taken, so that what the batch and effect set up on their
    // first draw stays out of it.
    batch.Begin(qrn::Matrix4::Identity(), kAlphaBlend);
    scene.effect->Draw(batch, qrn::Matrix4::Identity());
    batch.Flush();
    const std::size_t before = qrn::bench::AllocationCount();
    for (auto _ : state) {
        batch.Begin(qrn::Matrix4::Identity(), kAlphaBlend);
        scene.effect->Draw(batch, qrn::Matrix4::Identity());
        batch.Flush();
    }
    state.counters["allocations"] = static_cast<double>(qrn::bench::AllocationCount() - before);
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_ParticleDraw);

// What the effect hands the batch, recorded once and replayed.
class RecordingBatch : public qrn::TextureBatchBase
{
public:
    // The base is given a capacity of 0, as the quads are kept in the vector here and not in the
    // base.
    RecordingBatch() : TextureBatchBase(0) {}
    void AddQuad(const qrn::QuadDescription& d) override { quads.push_back(d); }
    std::vector<qrn::QuadDescription> quads;

protected:
    // Has to exist as an override but does nothing, since no GL state is needed to record.
    void SetupState(qrn::OGLTextureEffect&, const qrn::VertexBufferEntry&) override {}
};

void BM_PrecomputedParticleQuads(benchmark::State& state)
{
    Scene& scene = TheScene();
    RecordingBatch recorded;
    // Drawn once outside the timing, so matrices and colours are already worked out when the loop
    // replays them.
    scene.effect->Draw(recorded, qrn::Matrix4::Identity());
    const qrn::Texture& texture = scene.effect->GetTexture();
    qrn::QuadBatch batch(kBatchCapacity);
    for (auto _ : state) {
        batch.Begin(qrn::Matrix4::Identity(), kAlphaBlend);
        for (const qrn::QuadDescription& q : recorded.quads)
            batch.AddTransformed(texture, q.matrix, q.source, q.color, qrn::PackedColor(0xFF000000u), q.origin, 0);
        batch.Flush();
    }
    // Counts the quads recorded and not kParticles, so the rate is right even if the effect draws
    // fewer quads than it has particles.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(recorded.quads.size()));
}
BENCHMARK(BM_PrecomputedParticleQuads);

const std::string kIngame = "Effects/ingame.pe";

// Both file benchmarks call this, and either may run alone through a filter. The static's
// initialiser runs just once, so the file handler is set up by whichever comes first.
void StartFiles()
{
    static const bool started = [] {
        qrn::FileHandler::Initialize(qrn::bench::ContentFolder().string());
        return true;
    }();
    // Gives the otherwise unread variable a use.
    benchmark::DoNotOptimize(started);
}

void BM_LoadIngameParticles(benchmark::State& state)
{
    StartFiles();
    // Made once outside the loop, so its own set-up is not timed.
    qrn::AssetHandler assets;
    for (auto _ : state) {
        // A new table each time, so Load starts from an empty one. Destroying the table falls
        // inside the timing as well.
        qrn::ParticleDefinitionTable table;
        table.Load(kIngame, assets);
        benchmark::DoNotOptimize(table.GetCount());
    }
}
BENCHMARK(BM_LoadIngameParticles);

void BM_ParseIngameParticles(benchmark::State& state)
{
    StartFiles();
    for (auto _ : state) {
        // Opens and parses the same file but builds no definitions, so the gap to
        // BM_LoadIngameParticles is the cost of turning the XML into effects.
        qrn::Xml::FileDocument document(kIngame, qrn::FileHandler::ContentRoot);
        benchmark::DoNotOptimize(document.Root());
    }
}
BENCHMARK(BM_ParseIngameParticles);

} // namespace

BENCHMARK_MAIN();
