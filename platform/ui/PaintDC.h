#pragma once

// The window contexts together, for code that uses both.
#include "platform/ui/CClientDC.h"
#include "platform/ui/CPaintDC.h"
