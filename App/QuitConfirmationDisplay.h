// The display of the quit confirmation ("Quitting will disconnect all drives." and its pending-uploads
// forms): it shows the lifecycle handler's alert on the application's display, and lets a termination
// that nobody can answer (a termination signal, the end of the session, a power-off) take the alert still
// on screen as confirmed, so that such a termination never waits on it.
#pragma once

#include <functional>
#include <memory>

#include "Components/Alerts/AlertDisplay.h"

// Owner: the application delegate (shared with the lifecycle handler). Main queue only.
class QuitConfirmationDisplay final : public AlertDisplay {
public:
    // `display`: the windows' dialogs or the headless answers (never null). `confirmed` (may be empty) runs
    // when a confirmation is answered with the quit button, or taken as given, before its completion.
    explicit QuitConfirmationDisplay(std::shared_ptr<AlertDisplay> display, std::function<void()> confirmed = nullptr);

    void present(const MessageProvider& message, Completion completion) override;
    void dismissCurrent() override;

    // When a confirmation is on screen: closes it and answers its completion with the quit button
    // (MessageProvider::kFirstButtonResponse). False when none was waiting.
    bool confirmPending();

private:
    // Set once in the constructor.
    const std::shared_ptr<AlertDisplay> m_display;
    const std::function<void()> m_confirmed;
    // Main queue only: the completion of the confirmation on screen (taken by the first answer).
    std::shared_ptr<Completion> m_pending;
};
