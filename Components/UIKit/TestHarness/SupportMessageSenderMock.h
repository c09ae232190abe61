// The test harness's support-log provider, driven by the test scenario's help tab: every message ends
// 5 seconds later, on the main queue, with an error ("com.tests.orvane", -1) when the scenario says
// sending fails ("shouldContactSupportFail"), else with success. Nothing is prepared or sent.
#pragma once

#include <chrono>
#include <memory>

#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderProtocol.h"
#include "Components/UIKit/TestHarness/HelpScenario.h"

// Thread-safe: all methods; the completion runs on the main queue.
class SupportMessageSenderMock final : public OVSupportLogsProviderProtocol {
public:
    static constexpr auto kSendDuration = std::chrono::seconds(5);

    explicit SupportMessageSenderMock(std::shared_ptr<const HelpScenario> helpScenario);
    // The message and the contact are not looked at; the scenario is read when the answer is due.
    void sendWithMessage(const std::string& message, const std::string& contact, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<const HelpScenario> m_helpScenario;
};
