#include "Components/UIKit/Onboarding/UserDefaultsOnboardingPagesStorage.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "Common/Logger/Logger.h"
#include "Platform/PropertyList/PropertyList.h"
#include "Platform/UserDefaults/UserDefaults.h"

namespace {

using SystemClock = std::chrono::system_clock;

double secondsSinceReferenceDate(SystemClock::time_point date)
{
    return std::chrono::duration<double>(date - SystemClock::time_point(PropertyList::kReferenceDate)).count();
}

}  // namespace

UserDefaultsOnboardingPagesStorage::UserDefaultsOnboardingPagesStorage(std::shared_ptr<UserDefaults> defaults)
    : m_defaults(std::move(defaults))
{
}

std::shared_ptr<OnboardingSettings> UserDefaultsOnboardingPagesStorage::settingsFor(OnboardingPageGroupId group)
{
    if (auto bytes = m_defaults->dataForKey(toString(group)))
        if (auto decoded = decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())))
            return std::make_shared<OnboardingSettings>(std::move(*decoded));
    return std::make_shared<OnboardingSettings>(OnboardingSettings{true, SystemClock::now(), 0, std::string()});
}

void UserDefaultsOnboardingPagesStorage::set(std::shared_ptr<OnboardingSettings> settings, OnboardingPageGroupId group)
{
    auto encoded = settings ? encode(*settings) : std::nullopt;
    if (!encoded)
        return;
    if (auto stored = m_defaults->setObject(toString(group), PropertyList::makeData(std::string_view(*encoded))); !stored)
        Logger::sharedLogger()->error("Cannot record the onboarding pages",
                                      {{"group", toString(group)}, {"error", stored.error().message}});
}

std::optional<std::string> UserDefaultsOnboardingPagesStorage::encode(const OnboardingSettings& settings)
{
    nlohmann::json json = {{"enabled", settings.enabled},
                           {"lastPromptDate", secondsSinceReferenceDate(settings.lastPromptDate)},
                           {"attempts", settings.attempts},
                           {"appVersion", settings.appVersion}};
    try {
        return json.dump();
    } catch (const nlohmann::json::exception&) {
        // A version text that is not UTF-8.
        return std::nullopt;
    }
}

std::optional<OnboardingSettings> UserDefaultsOnboardingPagesStorage::decode(std::string_view text)
{
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    auto enabled = json.find("enabled");
    auto date = json.find("lastPromptDate");
    auto attempts = json.find("attempts");
    auto version = json.find("appVersion");
    if (enabled == json.end() || !enabled->is_boolean() || date == json.end() || !date->is_number() || attempts == json.end() ||
        !attempts->is_number_integer() || version == json.end() || !version->is_string())
        return std::nullopt;
    const double seconds = date->get<double>();
    // Beyond about 290 years either way the clock's ticks overflow.
    if (!std::isfinite(seconds) || std::abs(seconds) > 9.0e9)
        return std::nullopt;
    const auto offset = std::chrono::duration_cast<SystemClock::duration>(std::chrono::duration<double>(seconds));
    return OnboardingSettings{enabled->get<bool>(), SystemClock::time_point(PropertyList::kReferenceDate) + offset,
                              attempts->get<std::int64_t>(), version->get<std::string>()};
}
