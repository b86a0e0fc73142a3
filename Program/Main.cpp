// The program is a thin shell: the engine runs, the game registers its parts.
#include "Framework/Code/Common/Engine/ProgramMain.h"
#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Game/Front/GameStartup.h"

int main(int argc, char** argv)
{
    return qrn::RunProgram(argc, argv, qrn::MakeGameHooks());
}
