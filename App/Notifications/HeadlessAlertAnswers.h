// The alerts of offline and connected folders while the application has no windows: each question is
// answered with its default button (the first), and the answer is logged with the alert's texts.
#pragma once

#include <string>
#include <vector>

// Stateless; thread-safe.
class HeadlessAlertAnswers {
public:
    // The index of the button chosen (always 0, the default), after logging the alert.
    static std::size_t answer(const std::string& title, const std::string& information,
                              const std::vector<std::string>& buttons);
};
