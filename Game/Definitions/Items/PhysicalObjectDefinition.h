/*
 * Holds the data of a rigid body: its material and damping values, what it collides with, its
 * collision sound, ropes, visuals and fading. The initializers are the values a new object starts
 * with, before Read fills it from XML.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Definitions/Base/VisualInfo.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

struct PhysicalObjectRope
{
    std::string Texture;
    fpVector2 Attach{0.0f, 0.0f};
};

// A free rigid body such as debris or a severed body part.
class PhysicalObjectDefinition : public DefinitionBase_AutoDecl<PhysicalObjectDefinition>
{
public:
    float Density = 0.0f;
    float Friction = 0.0f;
    float LinearDamping = 0.0f;
    float AngularDamping = 0.0f;
    float Restitution = 0.0f;
    float GravityFactor = 1.0f;
    fpRect CollisionBox{0.0f, 0.0f, 0.0f, 0.0f};
    // The type is written with qrn:: because this member has the same name and hides it within the
    // class; the next member needs the qualification too.
    qrn::CollisionType CollisionType = qrn::CollisionType::Debris;
    qrn::CollisionType CollideAgainst = qrn::CollisionType::Interior;
    std::string CollisionSound;
    // This and the next two members come from attributes of the CollisionSound element.
    fpVector2 ImpulseThreshold{10.0f, 20.0f};
    float SpeedThreshold = 10.0f;
    float Cooldown = 0.2f;
    std::string ReplacementWhenStill;
    bool ContinuousCollisionDetection = false;
    std::vector<PhysicalObjectRope> Ropes; // appended to, never emptied
    VisualInfo Visuals;
    float FadeTime = 0.0f;
    float FadeDelay = 0.0f;
    float HitForceFactor = 0.0f;
    float HitForceUpConstant = 0.0f;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(PhysicalObjectDefinition);

} // namespace qrn
