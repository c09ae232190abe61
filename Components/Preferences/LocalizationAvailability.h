// Whether the cloud configuration lets the user choose the interface language: true only when every
// loaded drive's configuration allows it. The cloud-configuration service implements it.
#pragma once

#include <functional>
#include <memory>

// Thread-safe: all methods; observers may be called on any thread.
class LocalizationAvailability {
public:
    using Observer = std::function<void()>;

    virtual ~LocalizationAvailability() = default;
    virtual bool isLocalizationEnabled() const = 0;
    // Calls the observer once at once and after every change, for as long as the returned token lives.
    [[nodiscard]] virtual std::shared_ptr<void> registerObserver(Observer observer) = 0;
};
