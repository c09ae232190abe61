// Random (version 4) UUIDs as upper-case 8-4-4-4-12 text: record, task, request and observer ids.
#pragma once

#include <string>

// Thread-safe.
std::string makeUUIDString();
