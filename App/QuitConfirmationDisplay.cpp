/*
 * Wraps another alert display so that a confirmation can be answered from two sides, yet only
 * once. present() shares a holder of the completion between the alert's callback and m_pending;
 * whichever side answers first empties it, and the other then finds nothing to call.
 */
#include "App/QuitConfirmationDisplay.h"

#include <utility>

#include "Common/Logger/Logger.h"

QuitConfirmationDisplay::QuitConfirmationDisplay(std::shared_ptr<AlertDisplay> display, std::function<void()> confirmed)
    : m_display(std::move(display)), m_confirmed(std::move(confirmed))
{
}

void QuitConfirmationDisplay::present(const MessageProvider& message, Completion completion)
{
    // Each completion answers once: by the alert, or by confirmPending, whichever comes first.
    auto pending = std::make_shared<Completion>(std::move(completion));
    m_pending = pending;
    m_display->present(message, [pending, confirmed = m_confirmed](int response) {
        if (auto answer = std::exchange(*pending, nullptr)) {
            if (response == MessageProvider::kFirstButtonResponse && confirmed)
                confirmed();
            answer(response);
        }
    });
}

void QuitConfirmationDisplay::dismissCurrent()
{
    m_display->dismissCurrent();
}

bool QuitConfirmationDisplay::confirmPending()
{
    auto pending = std::exchange(m_pending, nullptr);
    // An alert that was already answered leaves m_pending set but its holder empty, so both are
    // checked.
    if (!pending || !*pending)
        return false;
    // Emptied before the dismissal: should dismissing make the display answer the alert, the
    // callback finds nothing and m_confirmed still runs once.
    auto answer = std::exchange(*pending, nullptr);
    Logger::sharedLogger()->info("Quit confirmation taken as confirmed: nobody can answer it");
    m_display->dismissCurrent();  // its own answer now reaches no one
    if (m_confirmed)
        m_confirmed();
    answer(MessageProvider::kFirstButtonResponse);
    return true;
}
