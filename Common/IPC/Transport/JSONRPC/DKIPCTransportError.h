// The transport's error constructors and the domains and messages of every error the IPC transport
// layer reports.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Stateless: factory functions only.
struct DKIPCTransportError {
    static constexpr const char* kDomain = "com.orvane.ipc.transport.error";
    static constexpr const char* kDataKey = "com.orvane.ipc.transport.error.data";
    static constexpr const char* kZMQDomain = "com.orvane.ipc.transport.zmq.error";
    static constexpr const char* kWorkerDomain = "com.orvane.ipc.transport.zmq.worker.error";
    static constexpr int kDeserializationCode = 666;

    // Code 666, "Deserialization error." (the cause is not kept).
    static Error errorWithDeserializationError(const std::optional<Error>& cause = std::nullopt);
    // Code 666 with the text as its message.
    static Error errorWithErrorMessage(const std::string& message);
    // Code from "code" (0 when missing), message from "message" ("Serverside error." when missing),
    // kDataKey: the "data" member or the empty text.
    static Error errorWithServerSideJSONRPCError(const nlohmann::json& errorObject);
};
