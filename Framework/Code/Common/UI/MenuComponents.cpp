#include "Framework/Code/Common/UI/MenuComponents.h"
