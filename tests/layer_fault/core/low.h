// A header placed against the layer order, for the layer check to find.
#pragma once

#include "core/fine.h"
#include "platform/fine.h"
#include "screen/high.h"
