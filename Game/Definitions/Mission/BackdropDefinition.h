#pragma once
// The moving backdrop behind menus and battles: its animated bodies, and
// per backdrop the background layers, body placements and effects.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/Base/VisualInfo.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

class BackdropBodyDefinition : public DefinitionBase_AutoDecl<BackdropBodyDefinition>
{
public:
    std::string AssetName; // the rigid character that draws the body
    float TimeScale = 1.0f;
    bool Depthless = false;
    TransformInfo OutTransform;

    void Read(pugi::xml_node element) override;
};

#define QRN_BACKDROP_BLEND_MODE_WORDS(X)                                                                               \
    X(Opaque, 0, "opaque")                                                                                             \
    X(Alpha, 1, "alpha")                                                                                               \
    X(Additive, 2, "additive")
QRN_VOCABULARY(BackdropBlendMode, int32_t, QRN_BACKDROP_BLEND_MODE_WORDS)

// How a layer fills the screen; only tiling has a word.
#define QRN_BACKDROP_SCALE_MODE_WORDS(X)                                                                               \
    X(Stretch, 0, nullptr)                                                                                             \
    X(Tile, 1, "tile")
QRN_VOCABULARY(BackdropScaleMode, int32_t, QRN_BACKDROP_SCALE_MODE_WORDS)

struct BackdropLayer
{
    std::string AssetName;
    bool Tile = false;
    BackdropBlendMode BlendMode = BackdropBlendMode::Opaque;
};

struct BackdropEffect
{
    mapped_const_string_ref Name;
    fpVector2 Offset{0.0f, 0.0f};
};

class BackdropDefinition : public DefinitionBase_AutoDecl<BackdropDefinition>
{
public:
    std::vector<BackdropLayer> Backgrounds;
    BackdropLayer StaticBackground;
    // A body named here is placed with this transform instead of its own.
    std::unordered_map<std::string, TransformInfo> BodyTransforms;
    std::vector<BackdropEffect> Effects;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(BackdropBodyDefinition);
QRN_DECLARE_DEFINITION_TABLE(BackdropDefinition);

} // namespace qrn
