#pragma once
// A territory's graph files, parsed once through the asset cache: the base file "SpaceMaps/M.ge"
// and every "SpaceMaps/M_*.ge" extension, in listing order.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Asset.h"

namespace qrn {

namespace Xml {
class FileInputDocument;
}

class SpaceMapAsset : public Asset
{
public:
    ~SpaceMapAsset() override;

    // A missing or unparsable file throws the XML loader's error; the base file must exist.
    void Load(const std::string& name, AssetHandler& handler) override;

    // The cached asset of the map name, loaded on first use.
    static std::shared_ptr<SpaceMapAsset> Get(AssetHandler& assets, const std::string& name);

    // The files' paths in load order (the base file first).
    static std::vector<std::string> ListFiles(const std::string& name);

    std::vector<std::shared_ptr<Xml::FileInputDocument>> documents;
    std::vector<std::string> paths;
};

} // namespace qrn
