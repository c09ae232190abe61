// Where a new login window goes: centred when no other login window is open; with an odd number open,
// directly left of the leftmost at its height; with an even number, directly right of the rightmost.
#pragma once

#include <optional>
#include <vector>

// Value types; screen coordinates with y growing downwards.
struct LoginWindowFrame {
    int x = 0, y = 0, width = 0, height = 0;
};

struct LoginWindowOrigin {
    int x = 0, y = 0;
    bool operator==(const LoginWindowOrigin&) const = default;
};

struct LoginWindowPlacement {
    // The open login windows in the application's window order; none: centre the new window. Ties go
    // to the earlier window.
    static std::optional<LoginWindowOrigin> originFor(const std::vector<LoginWindowFrame>& openLoginWindows);
};
