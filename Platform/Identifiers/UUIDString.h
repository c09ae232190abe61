// Random (version 4) UUIDs as upper-case 8-4-4-4-12 text: record, task, request and observer ids.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Thread-safe.
std::string makeUUIDString();

// For values that only name something in the logs (a request, an attempt), which every request makes:
// drawn from a generator of the calling thread, seeded once from the system's randomness, without a
// system call each. Not for anything that must be hard to guess. Thread-safe.
std::string makeLabelUUIDString();
std::uint64_t randomLabelNumber();

// Whether a text has the 8-4-4-4-12 form of hexadecimal digits (either case), as the makers write it.
bool isUUIDString(std::string_view text);
