/*
 * Finds the two stops around a parameter by binary search and blends their bytes with integer
 * weights that add up to 255.
 */
#include "Framework/Code/Common/Core/ColorGradient.h"

namespace qrn {

PackedColor ColorGradient::Evaluate(const std::vector<Stop>& stops, float t)
{
    const int n = static_cast<int>(stops.size());
    if (n == 0)
        return PackedColor::White();
    if (n == 1 || stops[0].key >= t)
        return stops[0].color;
    if (t > stops[n - 1].key)
        return stops[n - 1].color;

    int lo = 0, hi = n - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (t > stops[mid].key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // The search can end one stop short of the first key not below t. With keys 0, 0.5, 1 and t =
    // 0.25 it ends at 0, and this step moves it to 1, so stops 0 and 1 are blended.
    if (t > stops[lo].key)
        ++lo;
    if (lo < 1)
        lo = 1;
    if (lo > n - 1)
        lo = n - 1;

    const Stop& s0 = stops[lo - 1];
    const Stop& s1 = stops[lo];
    const float span = s1.key - s0.key;
    const float w = span > 0.0f ? (t - s0.key) / span : 0.0f;
    float scaled = w * 255.0f;
    // Written as a negation so that NaN also becomes 0, which selects the colour of s0.
    if (!(scaled > 0.0f))
        scaled = 0.0f;
    if (scaled > 255.0f)
        scaled = 255.0f;
    const std::uint32_t d = static_cast<std::uint32_t>(scaled);
    const std::uint32_t e = 255 - d;
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
        out |= ((s1.color.Channel(i) * d + s0.color.Channel(i) * e) / 255) << (8 * i);
    return PackedColor(out);
}

void ColorGradient::Premultiply(std::vector<Stop>& stops, std::uint8_t k)
{
    for (Stop& s : stops) {
        // Each call multiplies again, so run it once per list: red 200 at alpha 128 becomes 100,
        // and with k = 1 a second call makes it 50.
        const std::uint32_t a = s.color.a();
        s.color = PackedColor(std::uint8_t(s.color.r() * a / 255), std::uint8_t(s.color.g() * a / 255),
                              std::uint8_t(s.color.b() * a / 255), std::uint8_t(a * k));
    }
}

} // namespace qrn
