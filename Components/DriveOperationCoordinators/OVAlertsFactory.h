// The alerts the drive operations show, behind an interface that the windows fill in. Without windows
// (headless runs, the command-line tool, tests) HeadlessAlertsFactory answers each alert with a fixed
// button and logs what it would have asked.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One alert: message and buttons; the answer is the index of the chosen button (0 = first).
struct OVAlert {
    std::string message;
    std::vector<std::string> buttons;
};

// Answers of a modal alert, as the window system numbers its buttons.
enum class OVAlertResponse : int { firstButton = 1000, secondButton = 1001, thirdButton = 1002 };

// Thread: runModal is called on the main thread and blocks until the user answers.
class OVAlertsFactory {
public:
    virtual ~OVAlertsFactory() = default;
    virtual OVAlertResponse runModal(const OVAlert& alert) = 0;
};

// Thread-safe: answers every alert with the same button, after logging the alert.
class HeadlessAlertsFactory final : public OVAlertsFactory {
public:
    explicit HeadlessAlertsFactory(OVAlertResponse answer = OVAlertResponse::firstButton) : m_answer(answer) {}
    OVAlertResponse runModal(const OVAlert& alert) override;

private:
    // Set once in the constructor.
    const OVAlertResponse m_answer;
};
