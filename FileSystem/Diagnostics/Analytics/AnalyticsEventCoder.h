// Turns an analytics event into its descriptor (kind and JSON data) through one encode function
// registered per kind. The daemon only encodes: the application decodes what it receives.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "FileSystem/Diagnostics/Analytics/AnalyticsEvents.h"
#include "Platform/Error.h"

// An event ready to cross the process boundary: its kind and its JSON as UTF-8 text.
struct AnalyticsEventDescriptor {
    std::string kind;
    std::string dataString;
};

// Not locked: registrations happen while the owner is built, encodes afterwards only read the table.
class AnalyticsEventCoder {
public:
    static constexpr const char* kErrorDomain = "AnalyticsEventCoderError";
    static constexpr int kUnregisteredCoderCode = 0;
    static constexpr int kEncodingFailedCode = 1;

    using Encoder = std::function<Expected<std::string>(const AnalyticsEvent&)>;

    // Registers T under its kind; registering a kind again replaces its function.
    template <typename T>
    AnalyticsEventCoder& registerType()
    {
        m_encoders[T::kKind] = [](const AnalyticsEvent& event) {
            return encodeJSON(static_cast<const T&>(event).encoded());
        };
        return *this;
    }

    // Fails with "unregistered coder" (the kind in the message) or with the JSON encoding's error (a number
    // that is not finite).
    Expected<AnalyticsEventDescriptor> encode(const AnalyticsEvent& event) const;
    bool isRegistered(const std::string& kind) const { return m_encoders.contains(kind); }
    std::size_t registeredCount() const { return m_encoders.size(); }

    // Compact JSON; texts that are not UTF-8 get U+FFFD; a non-finite number is an error.
    static Expected<std::string> encodeJSON(const nlohmann::ordered_json& value);

private:
    std::map<std::string, Encoder> m_encoders;
};
