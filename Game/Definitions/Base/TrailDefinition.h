#pragma once
#include <cstdint>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// The blend-mode codes of particles and trails. Lives here until the particle layer reads these
// words itself.
#define QRN_BLEND_MODE_WORDS(X)                                                                                        \
    X(Opaque, 0, "opaque")                                                                                             \
    X(Alpha, 1, "alpha")                                                                                               \
    X(Additive, 2, "additive")                                                                                         \
    X(AdditivePremultiplied, 3, "additive_premultiplied")                                                              \
    X(Subtractive, 4, "subtractive")                                                                                   \
    X(NonPremultiplied, 5, "non_premultiplied")                                                                        \
    X(Premultiplied, 6, "premultiplied")                                                                               \
    X(Multiplicative, 7, "multiplicative")                                                                             \
    X(Multiplicative2x, 8, "multiplicativex2")                                                                         \
    X(Max, 9, "max")                                                                                                   \
    X(MaxAlpha, 10, "max_alpha")
QRN_VOCABULARY(BlendMode, int32_t, QRN_BLEND_MODE_WORDS)

// The look of a trail drawn behind a moving object.
class TrailDefinition : public DefinitionBase_AutoDecl<TrailDefinition>
{
public:
    mapped_const_string_ref Texture;
    mapped_const_string_ref Environment;
    float SegmentSpacing = 10.0f;
    float LifeTime = 3.0f;
    Color4 Color{1.0f, 1.0f, 1.0f, 1.0f};
    float FadeInTime = 1.0f;
    float FadeOutTime = 1.0f;
    float Width = 15.0f;
    float WidthDeltaMin = 0.0f;
    float WidthDeltaMax = 0.0f;
    fpVector2 VelocityMin{0.0f, 0.0f};
    fpVector2 VelocityMax{0.0f, 0.0f};
    float UMin = 0.0f;
    float UMax = 0.0f;
    float UScale = 1.0f;
    float UDelta = 0.0f;
    bool UFromDistance = true;
    bool UDeltaFromSpeed = false;
    bool UClamp = false;
    bool IsLight = false;
    int32_t RenderPriority = 100000;
    qrn::BlendMode BlendMode = qrn::BlendMode::Alpha;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(TrailDefinition);

} // namespace qrn
