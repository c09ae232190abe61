// The recents texts (table "Recents"): each looked up once, on first use, and kept for the run.
#pragma once

#include <string>

// Stateless. Thread-safe: all methods.
class RecentsStrings {
public:
    static constexpr const char* kTable = "Recents";

    static const std::string& title();        // "Recents"
    static const std::string& tooltipTitle(); // "Home"
    static const std::string& placeholder();  // "You haven’t accessed or uploaded any files recently"
    static const std::string& share();        // "Share"
};
