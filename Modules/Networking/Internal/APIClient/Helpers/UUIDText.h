// Random (version 4) UUIDs as upper-case 8-4-4-4-12 text, for request identifiers and observer ids.
#pragma once

#include <string>

class UUIDText {
public:
    // Thread-safe.
    static std::string random();
};
