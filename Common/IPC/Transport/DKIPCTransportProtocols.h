// The interfaces through which the transport reads and writes IPC documents without knowing their
// classes: raw-data objects, requests, responses and notifications. A frame is held as a std::string of
// bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

class DKIPCTransportRawDataObjectProtocol {
public:
    virtual ~DKIPCTransportRawDataObjectProtocol() = default;
    // The document's bytes, or the serializer's error.
    virtual Expected<std::string> rawData() const = 0;
};

class DKIPCTransportResponseProtocol : public DKIPCTransportRawDataObjectProtocol {
public:
    // The reply frame exactly as received or written.
    virtual const std::string& rawResponseData() const = 0;
    // The reply's result: its "result" member when it has one, else the whole document; none when the
    // reply could not be read.
    virtual const std::optional<nlohmann::json>& result() const = 0;
    // What went wrong with the reply (unreadable, or an "error" member), or none.
    virtual const std::optional<Error>& error() const = 0;
};

class DKIPCTransportRequestProtocol : public DKIPCTransportRawDataObjectProtocol {
public:
    // {"method", "params" (null when none), "jsonrpc": "2.0", "id": "id"}: what the server's handler sees.
    virtual nlohmann::json requestDataObject() const = 0;
    // None for no data; otherwise a response read from the data (never fails: see its error()).
    virtual std::shared_ptr<DKIPCTransportResponseProtocol> generateResponseWithData(
        const std::optional<std::string>& data) const = 0;
    // None for no object or one that cannot be written as a JSON document.
    virtual std::shared_ptr<DKIPCTransportResponseProtocol> generateResponseWithObject(
        const std::optional<nlohmann::json>& object) const = 0;
};

class DKIPCTransportNotificationProtocol {
public:
    virtual ~DKIPCTransportNotificationProtocol() = default;
    virtual Expected<std::string> rawData() const = 0;
    // Empty when the document had no text name.
    virtual std::optional<std::string> name() const = 0;
    // Null when the notification has no params.
    virtual const nlohmann::json& params() const = 0;
    virtual std::string topic() const = 0;
};

using DKIPCTransportNotificationList = std::vector<std::shared_ptr<DKIPCTransportNotificationProtocol>>;

// The "classes" a transport is created with: how it reads a request frame (none when the frame is not a
// request) and how it reads a notification frame (a list, or the reader's error).
using DKIPCTransportRequestClass =
    std::function<std::shared_ptr<DKIPCTransportRequestProtocol>(std::string_view rawData)>;
using DKIPCTransportNotificationClass =
    std::function<Expected<DKIPCTransportNotificationList>(std::string_view rawData)>;
