/*
 * Passes the loading flag to System while a ProgramServices instance exists, and otherwise does
 * nothing.
 */
#include "Game/Front/LoadingFlag.h"

#include "Framework/Code/Common/Engine/ProgramServices.h"
#include "Framework/Code/Common/Engine/System.h"

namespace qrn {

void SetLoadingInProgress(bool loading)
{
    if (ProgramServices::GetCurrent() != nullptr)
        System::SetLoading(loading);
}

} // namespace qrn
