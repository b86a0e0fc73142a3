#pragma once
// The XML form of a character description:
//   <Character frameRate="30">
//     <Format qua="1" act="4" order="TEX HEA QUA EMP BON SHA ACT" shapeChunks="2 3">
//       <Chunk tag="XYZ" version="0" bytes="01 ff"/>
//     </Format>
//     <Texture name="body.png"/>
//     <Bone name="Root"/> <Bone name="Arm" parent="Root" x="" y="" z="" degrees="" sx="" sy=""/>
//     <Quad name="arm" bone="Arm" texture="arm.png" x="40" y="0" z="0" degrees="0" sx="1" sy="1"/>
//     <Empty name="Muzzle" bone="Arm" x="80"><Property key="Particle" value="muzzle_flash"/></Empty>
//     <Shape name="arm" bone="Arm"><Point x="0" y="-5" z="0"/>...</Shape>
//     <Animation name="swing" frames="31">
//       <Key bone="Arm" frame="0" degrees="0"/> <Key bone="Arm" frame="30" degrees="90"/>
//       <Hide name="arm" from="10" to="20"/> <Marker frame="3" name="footstep"/>
//     </Animation>
//   </Character>
// A bone without keys in an animation stands as its own attributes give. Otherwise each of x, y, z,
// degrees, sx, sy runs linearly between neighbouring keys (a key leaves out what the bone gives);
// before the first key the first holds, after the last the last. Hide and Marker frames count from 0.
#include <stdexcept>
#include <string>

#include "Framework/Code/Common/Effects/IrcWriter.h"

namespace qrn::IrcBuild {

class DescriptionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// sourceName names the text in errors.
IrcDescription ParseDescription(const std::string& xmlText, const std::string& sourceName);

} // namespace qrn::IrcBuild
