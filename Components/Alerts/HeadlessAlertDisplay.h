// Answers alerts while the application runs without windows: the first button at once, with the texts
// logged so that what the user would have seen is on record. Also the one headless answer of the callers
// that hold an alert's texts rather than a message provider.
#pragma once

#include <string>
#include <vector>

#include "Components/Alerts/AlertDisplay.h"

// Stateless. Thread-safe: all methods (the completion runs on the caller's thread, before present returns).
class HeadlessAlertDisplay final : public AlertDisplay {
public:
    void present(const MessageProvider& message, Completion completion) override;
    void dismissCurrent() override {}

    // Logs "Alert answered with its default button" with the texts and the first button ("OK" when none
    // is given) and answers MessageProvider::kFirstButtonResponse.
    static int runModal(const std::string& messageText, const std::string& informativeText,
                        const std::vector<std::string>& buttons);
};
