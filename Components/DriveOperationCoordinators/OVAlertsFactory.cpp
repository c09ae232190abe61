// The headless alert answers.
#include "Components/DriveOperationCoordinators/OVAlertsFactory.h"

#include "Common/Logger/Logger.h"

OVAlertResponse HeadlessAlertsFactory::runModal(const OVAlert& alert)
{
    int index = static_cast<int>(m_answer) - static_cast<int>(OVAlertResponse::firstButton);
    std::string button = index >= 0 && static_cast<std::size_t>(index) < alert.buttons.size() ? alert.buttons[index] : "";
    Logger::sharedLogger()->info("Alert answered without a window", {{"message", alert.message}, {"button", button}});
    return m_answer;
}
