// The protocol of the events bound for the analytics warehouse: name, module, date and the additional
// parameters the application's facade replaces before it files the event.
#pragma once

#include <map>
#include <string>

#include "Common/Analytics/AnalyticsStoredForm.h"
#include "Components/AnalyticsEvents/AnalyticsEvent.h"

// Interface.
class BigQueryAnalyticsEvent : public virtual AnalyticsEvent {
public:
    virtual const std::string& eventName() const = 0;    // the raw text ("startup_time")
    virtual const std::string& eventModule() const = 0;  // the raw text ("startup")
    virtual AnalyticsDate eventDate() const = 0;
    virtual const AnalyticsAdditionalParams& additionalParameters() const = 0;
    virtual void setAdditionalParameters(AnalyticsAdditionalParams params) = 0;

    nlohmann::json jsonRepresentation() const override;
    // The own properties with every additional parameter whose key they lack.
    nlohmann::json propertiesWithAdditionalParams() const;
};
