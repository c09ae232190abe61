// Waiting in tests: poll a condition until it holds or a bounded time-out ends. Never used to prove that
// something did not happen; for that, test a condition the code sets, or drive a manual clock.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Short: tests wait on local work only.
inline constexpr auto kWaitForPollInterval = std::chrono::milliseconds(5);

// True as soon as the condition holds; false when it still does not after the time-out. A test that must
// act within moments of the condition (a kill that should land before the next step) polls closer.
inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10),
                    std::chrono::milliseconds pollInterval = kWaitForPollInterval)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(pollInterval);
    }
    return condition();
}

// How long the call took, on the steady clock.
template <typename Call>
std::chrono::milliseconds timed(Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}
