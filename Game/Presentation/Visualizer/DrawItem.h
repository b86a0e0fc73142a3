#pragma once
// One record of the battle's per-frame draw list. Every world pass walks the same sorted list.
#include <cstdint>

namespace qrn {

struct Decoration;

enum class DrawItemKind : std::int32_t
{
    TileLayer = 0,
    QuadRange = 1,
    Decal = 2,
    MatrixSprite = 3,
    Character = 4,
    EffectPart = 5,
    Hull = 6,
    FogOfWar = 7,
    Trail = 8,
    Beam = 9,
};

struct DrawItem
{
    DrawItemKind kind = DrawItemKind::TileLayer;
    // Distance behind the world plane; larger is drawn first.
    float depth = 0.0f;
    // Render priority; smaller is drawn earlier.
    std::int32_t key = 0;
    // The list's size when the item was appended: the last tie-break, so the order is total.
    std::int32_t sequence = 0;
    // Low byte: the row of the light-setting table; 0 unlit.
    std::int32_t environment = 0;
    const void* reference = nullptr;
    // Per kind: a pointer (a sprite's transform) or a float's bits (an effect part's scale).
    std::uintptr_t extraA = 0;
    std::uintptr_t extraB = 0;
    // EffectPart: byte 0 the smoke-overlay bit, byte 1 the lit bit.
    std::uint32_t flags = 0;

    // Depth descending, then key, kind, kind-specific state, then sequence.
    static bool Less(const DrawItem& a, const DrawItem& b);
    // Orders light decals by their texture, so a stable sort keeps each texture's run together.
    static bool TextureLess(const Decoration* a, const Decoration* b);
};

} // namespace qrn
