#pragma once
// The moving backdrop behind menus and battles: its animated bodies, and
// per backdrop the background layers, body placements and effects.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/VisualInfo.h"

namespace qrn {

class BackdropBodyDefinition : public DefinitionBase_AutoDecl<BackdropBodyDefinition> {
public:
  std::string AssetName;  // the rigid character that draws the body
  float TimeScale = 1.0f;
  bool Depthless = false;
  TransformInfo OutTransform;

  void Read(pugi::xml_node element) override;
};

enum BackdropBlendMode : int32_t { BackdropBlendMode_Opaque = 0, BackdropBlendMode_Alpha = 1, BackdropBlendMode_Additive = 2 };

struct BackdropLayer {
  std::string AssetName;
  bool Tile = false;
  BackdropBlendMode BlendMode = BackdropBlendMode_Opaque;
};

struct BackdropEffect {
  mapped_const_string_ref Name;
  fpVector2 Offset{0.0f, 0.0f};
};

class BackdropDefinition : public DefinitionBase_AutoDecl<BackdropDefinition> {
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

}  // namespace qrn
