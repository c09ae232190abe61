// Shows system alerts, throttled: a message the policy lets through ends the one on screen at once and is
// shown one second later on the main queue; a message inside the quiet period is dropped. The alert form
// shows dialogs through an AlertDisplay (which close themselves after two minutes); the notification form
// hands the message to a closure that posts it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "Components/Alerts/AlertDisplay.h"
#include "Components/Alerts/ThrottledPresentationPolicy.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: show() may be called from any thread; the display is used on `queue` only (the main
// queue). The policy is asked under m_mutex; nothing is called out while it is held.
class ViewPresenter : public std::enable_shared_from_this<ViewPresenter> {
public:
    using Present = std::function<void(const MessageProvider& message)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kPresentationDelay{1};  // lets the ended alert leave the screen

    struct Parts {
        Present present;                       // shows one message, on `queue`
        std::function<void()> dismissCurrent;  // ends the message on screen, on `queue` (may be empty)
        std::chrono::steady_clock::duration throttleTimeInterval{};  // zero: never drops a message
        DispatchQueuePtr queue;                // default: the main queue
        Clock clock;                           // default: the steady clock (tests pass their own)
        std::chrono::steady_clock::duration presentationDelay = kPresentationDelay;
    };

    // Dialogs through `display`; its completions are not read.
    static std::shared_ptr<ViewPresenter> makeAlertPresenterWithThrottleTimeInterval(
        std::chrono::steady_clock::duration throttleTimeInterval, std::shared_ptr<AlertDisplay> display);
    static std::shared_ptr<ViewPresenter> make(Parts parts);

    // Drops the message when the policy refuses it; else ends the message on screen and shows this one
    // after the presentation delay, unless the presenter is gone by then. Answers whether the policy let
    // the message through.
    bool show(const MessageProvider& message);

private:
    explicit ViewPresenter(Parts parts);

    // Set once in the constructor.
    const Present m_present;
    const std::function<void()> m_dismissCurrent;
    const DispatchQueuePtr m_queue;
    const Clock m_clock;
    const std::chrono::steady_clock::duration m_presentationDelay;

    // Guarded by m_mutex.
    Mutex m_mutex;
    std::optional<ThrottledPresentationPolicy> m_policy GUARDED_BY(m_mutex);
};
