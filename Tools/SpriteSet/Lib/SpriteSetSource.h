#pragma once
// The XML description of a sprite set or of global atlases, and the files made from it.
//
// <SpriteSet FramesPerSecond="10">
//   <Picture Name="red" File="red.png"/>              a PNG beside the description
//   <Picture Name="blue" Solid="16 16 0 0 255 255"/>  w h r g b a
//   <Definition Name="_root" Texture="" FrameCount="40" ImageOffset="0 0">
//     <Element Instance="card" Symbol="card" Frames="0 39" Position="0 0" Rotation="0"
//              Scale="1 1" Color="1 1 1 1" UserValue="0">
//       <Keyframe Frames="0 39" Position="0 0" Scale="1 1" Rotation="0" Color="255 255 255 255"/>
//       <ColorTrack Frames="0 2" Colors="255 0 0 255; 0 255 0 255; 0 0 255 255"/>
//     </Element>
//     <AlphaTrack Frames="outro" From="255" To="0"/>   for every element of the definition
//     <Label Frame="0" Name="intro"/>
//     <StateLabels First="0" Length="1"/>  the 13 button states, Length frames each
//     <Shape Name="hit" Kind="1" Points="0 0 8 0 8 8" Color="r g b a"><Keyframe Frames="0 39"/></Shape>
//     <Layout Bounds="x y w h" Color="r g b a"/>   a kind-3 "bounds" rectangle over every frame
//   </Definition>
// </SpriteSet>
//
// Frames take numbers or the definition's labels: "intro" is that label's range, "intro
// outro" runs from the start of one to the end of the other. An element without Frames
// lives on its definition's whole timeline. Tracks (ColorTrack with Colors, or From and
// To; AlphaTrack with From and To) give one colour per frame, multiplied into the
// keyframe of that frame. Instance names follow the layout form "item__key$value__word":
// empty "__" parts and keys are refused.
//
// <Atlases><Atlas Name="ui_atlas"><Picture Name="UI/Swatches/red" Solid="..."/></Atlas></Atlases>

#include "Framework/Code/Common/Graphics/SpriteSet.h"
#include "Tools/SpriteSet/Lib/AtlasPacker.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qrn::SpriteTool {

struct SpriteSetSource
{
    SpriteSet set;
    std::vector<Picture> pictures;
};

// Errors (std::runtime_error) name the source and what is wrong.
SpriteSetSource ReadSpriteSetSource(const std::string& xml, const std::string& sourceName,
                                    const std::filesystem::path& baseDir);
// spriteset.dat, atlas<n>.png and atlas<n>.txt for each atlas the pictures fill (from 0) and
// atlas.lst listing them, in the folder; setName names the set in refusals.
void WriteSpriteSetFolder(const SpriteSetSource& source, const std::filesystem::path& folder,
                          const std::string& setName);
// Atlases/<name>.png and .txt per atlas, and Atlases/atlases.map listing every picture.
void WriteGlobalAtlases(const std::string& xml, const std::string& sourceName, const std::filesystem::path& baseDir,
                        const std::filesystem::path& bundleDir);

} // namespace qrn::SpriteTool
