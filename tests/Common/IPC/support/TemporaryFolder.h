// Kept only for the tests of other areas that still include this path; the folder helper lives in
// tests/support/TemporaryFolder.h.
#pragma once

#include "tests/support/TemporaryFolder.h"
