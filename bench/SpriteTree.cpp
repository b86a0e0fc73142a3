// Update and Draw of a 200-node sprite tree whose every node moves each frame, against
// as many AddTransformed calls with matrices computed beforehand, both into the shared
// quad batch (without a GL context it keeps its bookkeeping and makes no GL call), so the
// difference is the tree's own work.
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kBranches = 10;
constexpr int kLeavesPerBranch = 19; // 10 + 10 x 19 = 200 nodes below the root
// Well above the 200 quads that one pass of the precomputed calls adds.
constexpr uint32_t kSharedCapacity = 2047;
constexpr int32_t kAlphaBlend = 1;

// Creates missing folders and replaces an earlier file. The temporary stream closes at the end of
// its statement, so the bytes are written out before the function returns.
void Write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Tree
{
    // Destroyed in reverse: the root sprite first, then this reference to the manager, then the
    // handler.
    std::unique_ptr<qrn::AssetHandler> handler;
    std::shared_ptr<qrn::SpriteManager> manager;
    qrn::SpritePtr root;

    Tree()
    {
        qrn::SpriteSet set;
        set.framesPerSecond = 30;
        // Appends one definition with count child elements, all naming the same child symbol. The
        // element range starts at the current end of the shared list and grows with each element,
        // so the elements of one definition must be added without a break.
        auto define = [&](const std::string& name, const std::string& child, int count, const char* texture) {
            qrn::SpriteDefinition& definition = set.definitions.emplace_back();
            definition.name = name;
            definition.textureName = texture;
            definition.frameCount = 10;
            definition.elements.first = static_cast<uint32_t>(set.elements.size());
            for (int i = 0; i < count; ++i) {
                qrn::SpriteElement& element = set.elements.emplace_back();
                element.instanceName = child + std::to_string(i);
                element.symbolName = child;
                element.lastFrame = 9;
                element.position[0] = static_cast<float>(i * 10);
                // The start is taken before the ten keyframes are appended. The root's ten
                // elements use 0 to 99, so the first leaf element starts at 100.
                element.keyframes = {static_cast<uint32_t>(set.keyframes.size()), 10};
                for (uint16_t k = 0; k < 10; ++k) {
                    qrn::SpriteKeyframe& keyframe = set.keyframes.emplace_back();
                    // Each keyframe covers a single frame and has its own x and rotation, so no
                    // two frames of a node share a pose.
                    keyframe.firstFrame = k;
                    keyframe.lastFrame = k;
                    keyframe.x = static_cast<float>(k);
                    keyframe.rotation = 0.1f * k;
                }
                ++definition.elements.count;
            }
        };
        // Children are linked by name, so 10 + 19 stored elements unfold into 10 branches and 190
        // leaves.
        define("_root", "branch", kBranches, "");
        define("branch", "leaf", kLeavesPerBranch, "Bench/tree/leaf");
        define("leaf", "", 0, "Bench/tree/leaf");
        const fs::path root = fs::temp_directory_path() / "qrn_bench_sprites";
        const std::vector<uint8_t> data = qrn::WriteSpriteSetData(set, "Bench/tree");
        // These files have to exist before the file handler is pointed at the folder and the
        // manager loads the set.
        Write(root / "Bench/tree/spriteset.dat", std::string(data.begin(), data.end()));
        Write(root / "Bench/tree/atlas.lst", "leaf\n");
        Write(root / "Definitions/textures.xml", "<R><Rule Pattern=\"*\"/></R>");
        Write(root / "Atlases/atlases.map", "");
        qrn::FileHandler::Initialize(root.string());
        handler = std::make_unique<qrn::AssetHandler>(std::make_unique<qrn::TextureHandler>());
        manager = std::make_shared<qrn::SpriteManager>();
        manager->Load("Bench/tree", *handler);
        // The local path named root hides the member, hence the explicit this.
        this->root = manager->CreateSprite("_root");
        this->root->SetInterpolation(1);
        this->root->Restart();
    }
};

// Built on first use and shared by both benchmarks, so the files are written and loaded once per
// process, outside the timed loops. The animation carries on from wherever the last run left it.
Tree& TheTree()
{
    static Tree tree;
    return tree;
}

void BM_SpriteTreeUpdateDraw(benchmark::State& state)
{
    Tree& tree = TheTree();
    qrn::QuadBatch batch(kSharedCapacity);
    for (auto _ : state) {
        // The set runs at 30 frames a second, so a step of 1/60 moves the animation by half a
        // frame.
        tree.root->Update(1.0f / 60.0f, false, true);
        batch.Begin(qrn::Matrix4::Identity(), kAlphaBlend);
        tree.root->Draw(batch);
        batch.Flush();
    }
    // 10 x 20 = 200 nodes for each iteration, without the root.
    state.SetItemsProcessed(state.iterations() * kBranches * (kLeavesPerBranch + 1));
}
BENCHMARK(BM_SpriteTreeUpdateDraw);

void BM_PrecomputedAddTransformed(benchmark::State& state)
{
    Tree& tree = TheTree();
    // Run once before the nodes are collected, so that their world matrices belong to an updated
    // pose.
    tree.root->Update(1.0f / 60.0f, false, true);
    std::vector<qrn::Sprite*> nodes;
    tree.root->CollectDescendants(nodes);
    // Holds copies of what a node would pass to the batch, so the timed loop never touches the
    // tree.
    struct Call
    {
        qrn::Texture texture;
        qrn::Matrix4 matrix;
        qrn::fpRect source;
        qrn::PackedColor color;
        qrn::fpVector2 origin;
    };
    std::vector<Call> calls;
    for (qrn::Sprite* node : nodes)
        calls.push_back({node->texture, node->world, node->texture.rect, node->packedColor, node->origin});
    qrn::QuadBatch batch(kSharedCapacity);
    // Begin and Flush are timed here as well, as in the tree's benchmark, so their cost weighs on
    // both sides.
    for (auto _ : state) {
        batch.Begin(qrn::Matrix4::Identity(), kAlphaBlend);
        for (const Call& call : calls)
            batch.AddTransformed(call.texture, call.matrix, call.source, call.color, qrn::PackedColor(), call.origin,
                                 0);
        batch.Flush();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(calls.size()));
}
BENCHMARK(BM_PrecomputedAddTransformed);

} // namespace

BENCHMARK_MAIN();
