// The run-time description of one event type: its kind and how to encode an event of it to JSON and
// decode one back. It stands for the type wherever the framework must name a type at run time
// (registrations with the event store and its storage).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "CQRS/Event.h"
#include "Platform/Error.h"

namespace cqrs {

// Errors of the JSON coding of events.
struct EventCodingError {
    static constexpr const char* kDomain = "CQRSKit.EventCodingError";
    enum Code : int { encodingFailed = 1, decodingFailed = 2 };
};

struct EventType {
    using Encoder = std::function<Expected<nlohmann::json>(const Event&)>;
    using Decoder = std::function<Expected<EventPtr>(const nlohmann::json&)>;

    std::string kind;
    Encoder encode;  // fails when given an event of another type or when to_json throws
    Decoder decode;  // fails when from_json throws

    template <EventKind E>
    static EventType of();
};

template <EventKind E>
EventType EventType::of()
{
    EventType type;
    type.kind = std::string(kindOf<E>());
    type.encode = [](const Event& event) -> Expected<nlohmann::json> {
        const auto* typed = event.as<E>();
        if (!typed)
            return makeUnexpected(Error::make(EventCodingError::kDomain, EventCodingError::encodingFailed,
                                              "event is not of the registered type of kind " +
                                                  std::string(kindOf<E>())));
        try {
            return nlohmann::json(*typed);
        } catch (const nlohmann::json::exception& exception) {
            return makeUnexpected(Error::make(EventCodingError::kDomain, EventCodingError::encodingFailed,
                                              std::string(kindOf<E>()) + ": " + exception.what()));
        }
    };
    type.decode = [](const nlohmann::json& json) -> Expected<EventPtr> {
        try {
            return std::make_shared<const E>(json.get<E>());
        } catch (const nlohmann::json::exception& exception) {
            return makeUnexpected(Error::make(EventCodingError::kDomain, EventCodingError::decodingFailed,
                                              std::string(kindOf<E>()) + ": " + exception.what()));
        }
    };
    return type;
}

}  // namespace cqrs
