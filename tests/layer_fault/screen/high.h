// A header that may include anything below it.
#pragma once

#include "core/low.h"
