#pragma once
// The edge sprites drawn along tile borders: one texture list per name prefix, read from the
// pictures of the folder the asset is named after.
#include <array>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/Asset.h"

namespace qrn {

class FringeSet : public Asset
{
public:
    static constexpr std::size_t kPrefixCount = 20;
    // Pictures are numbered from 01 up to this.
    static constexpr int kMaxPictureNumber = 99;
    static const std::array<const char*, kPrefixCount> kPrefixes;

    // Each prefix takes prefix01, prefix02, ... up to the first missing number.
    void Load(const std::string& name, AssetHandler& handler) override;

    // The list of a prefix of kPrefixes; empty for any other text.
    const std::vector<Texture>& GetList(const std::string& prefix) const;

    std::array<std::vector<Texture>, kPrefixCount> Lists;
};

} // namespace qrn
