// Lets a message through when none was let through yet or when more than the interval passed since the
// last one let through; a message inside the quiet period is dropped, not queued.
#pragma once

#include <chrono>
#include <optional>

// Thread: its owner serialises the calls (ViewPresenter asks it under its lock).
class ThrottledPresentationPolicy {
public:
    explicit ThrottledPresentationPolicy(std::chrono::steady_clock::duration throttleTimeInterval)
        : m_throttleTimeInterval(throttleTimeInterval)
    {
    }
    // Records `now` when it answers true.
    bool shouldPresent(std::chrono::steady_clock::time_point now);

private:
    // Set once in the constructor.
    const std::chrono::steady_clock::duration m_throttleTimeInterval;
    // Changed only when a message is let through.
    std::optional<std::chrono::steady_clock::time_point> m_lastShownDate;
};
