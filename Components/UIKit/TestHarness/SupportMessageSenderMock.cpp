/*
 * Answers each message after a fixed delay with the outcome the help scenario holds.
 */
#include "Components/UIKit/TestHarness/SupportMessageSenderMock.h"

#include "Platform/Dispatch/DispatchQueue.h"

// None becomes the default scenario, so the delayed task can dereference it unchecked.
SupportMessageSenderMock::SupportMessageSenderMock(std::shared_ptr<const HelpScenario> helpScenario)
    : m_helpScenario(helpScenario ? std::move(helpScenario) : HelpScenario::defaultScenario())
{
}

void SupportMessageSenderMock::sendWithMessage(const std::string&, const std::string&, Completion completion)
{
    // Captures the scenario rather than this object, which may be gone when the delay ends.
    DispatchQueue::main()->after(kSendDuration, [completion = std::move(completion), scenario = m_helpScenario] {
        completion(scenario->shouldContactSupportFail
                       ? std::optional<Error>(Error::make("com.tests.orvane", -1, "the scenario's send fails"))
                       : std::nullopt);
    });
}
