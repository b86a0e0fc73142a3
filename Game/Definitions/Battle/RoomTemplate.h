#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// One bit per portal id character; bits 61-63 have no character.
using PortalMask = uint64_t;

PortalMask ParsePortalId(char id);
PortalMask ParsePortalString(const std::string& text);
std::string FormatPortalMask(PortalMask mask);

// Which way a portal connects; any other text is Any.
#define QRN_PORTAL_CONNECT_WORDS(X)                                                                                    \
    X(None, 0, "none")                                                                                                 \
    X(In, 1, "in")                                                                                                     \
    X(Out, 2, "out")                                                                                                   \
    X(Any, 3, nullptr)
QRN_VOCABULARY(PortalConnect, int32_t, QRN_PORTAL_CONNECT_WORDS)

struct RoomTemplatePortal
{
    PortalMask Mask = 0;
    mapped_const_string_ref Name;
    iVector2 Start{0, 0};
    iVector2 End{0, 0};
    iVector2 Normal{0, 0};
    PortalConnect Connect = PortalConnect::Any;
};

// Room shape for ship generation, drawn as a character grid with portal ids on its edges.
class RoomTemplate : public DefinitionBase_AutoDecl<RoomTemplate>
{
public:
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<bool> Cells;
    int32_t CellCount = 0;
    int32_t Priority = 0;
    std::vector<RoomTemplatePortal> Portals;

    void Read(pugi::xml_node element) override;

    bool IsCell(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < Width && y < Height && Cells[size_t(y) * size_t(Width) + size_t(x)];
    }
};

QRN_DECLARE_DEFINITION_TABLE(RoomTemplate);

} // namespace qrn
