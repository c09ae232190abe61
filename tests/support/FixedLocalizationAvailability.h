// A fixed answer to whether the user may choose the interface language, for tests.
#pragma once

#include <memory>

#include "Components/Preferences/LocalizationAvailability.h"

// Never changes.
class FixedLocalizationAvailability final : public LocalizationAvailability {
public:
    explicit FixedLocalizationAvailability(bool enabled) : m_enabled(enabled) {}
    bool isLocalizationEnabled() const override { return m_enabled; }
    std::shared_ptr<void> registerObserver(Observer observer) override
    {
        observer();
        return std::make_shared<int>(0);
    }

private:
    // Set once in the constructor.
    const bool m_enabled;
};
