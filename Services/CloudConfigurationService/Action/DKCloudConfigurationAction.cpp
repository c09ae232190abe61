#include "Services/CloudConfigurationService/Action/DKCloudConfigurationAction.h"

#include "Common/Logger/Logger.h"

std::shared_ptr<DKCloudConfigurationAction> DKCloudConfigurationAction::actionWithSteps(Steps steps)
{
    return std::make_shared<DKCloudConfigurationAction>(std::move(steps));
}

DKCloudConfigurationAction::DKCloudConfigurationAction(Steps steps) : m_steps(std::move(steps)) {}

Status DKCloudConfigurationAction::execute()
{
    if (m_steps.empty())
        return makeUnexpected(Error::make(kErrorDomain, -1, "Cannot execute action because there are no steps to execute."));
    auto logger = Logger::sharedLogger();
    std::optional<Error> firstError;
    for (const auto& step : m_steps) {
        logger->debug("Cloud Configuration Action - will execute step", {{"step", step->description()}});
        if (auto result = step->execute(); !result) {
            logger->error("Cloud Configuration Action - step did fail with error",
                          {{"step", step->description()}, {"error", result.error().message}});
            if (!firstError)
                firstError = result.error();
            continue;
        }
        logger->debug("Cloud Configuration Action - did execute step", {{"step", step->description()}});
    }
    if (firstError)
        return makeUnexpected(*firstError);
    return {};
}
