// Answers the application's modal alerts while it runs without windows: every alert returns its default
// (first) button at once, and the alert is logged so that what the user would have seen is on record.
#pragma once

#include <string>
#include <vector>

// Stateless. Thread-safe: all methods.
class HeadlessAlertPresenter {
public:
    // The platform's answer codes: the first button answers 1000, the second 1001, ...
    static constexpr int kFirstButtonReturn = 1000;

    // Logs "Alert answered with its default button" with the texts and returns kFirstButtonReturn.
    static int runModal(const std::string& messageText, const std::string& informativeText,
                        const std::vector<std::string>& buttons);
};
