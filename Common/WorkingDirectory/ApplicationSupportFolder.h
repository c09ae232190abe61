// The older name of the application-support helpers, kept for the code that still includes it; the rule
// itself lives in the platform layer (Platform/Paths/ApplicationSupportPaths.h), which new code includes.
#pragma once

#include "Platform/Paths/ApplicationSupportPaths.h"

using ApplicationSupportFolder = ApplicationSupportPaths;
