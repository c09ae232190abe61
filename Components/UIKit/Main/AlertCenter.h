// The in-window alerts of a window (the settings window, its pages, a drive's advanced window): a short
// message of a kind, shown for a while and then gone. The window implements it; tests record what was shown.
#pragma once

#include <chrono>
#include <string>

struct Alert {
    enum class Kind : int { info = 0, warning = 1, error = 2 };
    static constexpr auto kDefaultTimeout = std::chrono::seconds(4);  // long enough to read two lines

    std::string message;
    Kind kind = Kind::info;
    std::chrono::milliseconds timeout = kDefaultTimeout;

    bool operator==(const Alert&) const = default;
};

// Main queue only.
class AlertCenter {
public:
    virtual ~AlertCenter() = default;
    // Shows the alert at once, in place of one shown now.
    virtual void show(const Alert& alert) = 0;
};
