#include "Game/Presentation/Camera/CameraController.h"

#include "Game/Presentation/Camera/CameraOwner.h"

namespace qrn {

CameraOwner::~CameraOwner() = default;

CameraController::CameraController(CameraOwner& owner_) : owner(&owner_)
{
    Init();
}

CameraController::~CameraController() = default;

void CameraController::Init() {}

void CameraController::ReadScreenSettings() {}

void CameraController::HandlePanInput(const UserInput& input)
{
    (void)input;
}

void CameraController::HandleMouse(const UserInput& input)
{
    (void)input;
}

void CameraController::Update(float dt)
{
    (void)dt;
}

void CameraController::EndOverride() {}

} // namespace qrn
