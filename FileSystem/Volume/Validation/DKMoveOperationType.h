// A rename or move as the validators see it: its source and destination paths.
#pragma once

#include <string>

// Value type.
struct DKMoveOperationType {
    std::string source;
    std::string destination;
    // The names differ (exactly) and the parents are the same (ignoring letter case).
    bool isRename() const;
};
