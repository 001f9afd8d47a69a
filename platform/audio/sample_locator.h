// The engine moved to audio/; this name stays while code elsewhere still
// includes it.
#pragma once
#include "audio/sample_locator.h"
