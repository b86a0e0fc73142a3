// The test harness: the game with the placeholder menu as its first state, for the window tests.
#include "Framework/Code/Common/Engine/ProgramMain.h"
#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Program/Harness/HarnessStates.h"

int main(int argc, char** argv)
{
    return qrn::RunProgram(argc, argv, qrn::MakeHarnessHooks());
}
