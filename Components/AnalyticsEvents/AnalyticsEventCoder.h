// Turns an analytics event into its descriptor (kind and JSON data) and back, through one encode and one
// decode function registered per kind. One coder per process, with the same JSON settings everywhere:
// keys as each type declares them, compact output, dates as seconds since 2001, absent optionals left
// out, a number that is not finite an error.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Components/AnalyticsEvents/AnalyticsEvents.h"
#include "Platform/Error.h"

// An event as its kind and its stored form. `dataString` holds the JSON bytes (UTF-8 text).
struct AnalyticsEventDescriptor {
    std::string kind;
    std::string dataString;
};

// Not locked: registrations happen while the owner is built, encodes and decodes afterwards only read the
// tables (from any thread).
class AnalyticsEventCoder {
public:
    static constexpr const char* kErrorDomain = "AnalyticsEventCoderError";
    static constexpr int kUnregisteredCoderCode = 0;
    static constexpr int kEncodingFailedCode = 1;
    static constexpr int kDecodingFailedCode = 2;

    using Encoder = std::function<Expected<std::string>(const AnalyticsEvent&)>;
    using Decoder = std::function<Expected<std::shared_ptr<AnalyticsEvent>>(const std::string& data)>;

    // Registers T under its kind; registering a kind again replaces both its functions.
    template <typename T>
    AnalyticsEventCoder& registerType()
    {
        // Called only with events of this kind; the stored form is the event's own.
        m_encoders[T::kKind] = [](const AnalyticsEvent& event) { return encodeJSON(event.encoded()); };
        m_decoders[T::kKind] = [](const std::string& data) -> Expected<std::shared_ptr<AnalyticsEvent>> {
            auto json = parseJSON(data);
            if (!json)
                return makeUnexpected(json.error());
            auto event = T::decoded(*json);
            if (!event)
                return makeUnexpected(event.error());
            return std::shared_ptr<AnalyticsEvent>(std::move(*event));
        };
        return *this;
    }

    // Registers every kind of event the programs send (the daemon's and the application's coders alike).
    AnalyticsEventCoder& registerEveryKind();

    // Fails with "unregisteredCoder" (the kind in the message) or with the JSON encoding's error (a number
    // that is not finite).
    Expected<AnalyticsEventDescriptor> encode(const AnalyticsEvent& event) const;
    // Fails with "unregisteredCoder" carrying the descriptor's kind, or with the decoding error.
    Expected<std::shared_ptr<AnalyticsEvent>> decode(const AnalyticsEventDescriptor& descriptor) const;
    bool isRegistered(const std::string& kind) const { return m_encoders.contains(kind); }
    std::size_t registeredCount() const { return m_encoders.size(); }

    // Compact JSON; texts that are not UTF-8 get U+FFFD; a non-finite number is an error.
    static Expected<std::string> encodeJSON(const nlohmann::ordered_json& value);
    static Expected<nlohmann::json> parseJSON(const std::string& data);

private:
    std::map<std::string, Encoder> m_encoders;
    std::map<std::string, Decoder> m_decoders;
};
