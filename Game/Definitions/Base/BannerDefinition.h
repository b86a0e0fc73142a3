/*
 * Holds the data of one banner, which Read fills from XML, and declares the definition table for
 * such records; a Life that is never set stays 0.
 */
#pragma once
#include <cstdint>
#include <string>

#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// A banner shown across the battle screen.
class BannerDefinition : public DefinitionBase_AutoDecl<BannerDefinition>, public DefinitionLookup<BannerDefinition>
{
public:
    std::string Sprite;
    std::string Channel;
    std::string Sound;
    std::string ParticleEffect;
    float Life = 0.0f;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(BannerDefinition);

} // namespace qrn
