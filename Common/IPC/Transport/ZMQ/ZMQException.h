// Raised only when a ZeroMQ context or socket cannot be created at all; every other library failure is
// reported as an Error by the socket that met it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

// Value type: plain exception carrying the library's error text and number.
class ZMQException : public std::runtime_error {
public:
    ZMQException(const std::string& reason, int32_t code) : std::runtime_error(reason), m_code(code) {}

    std::string name() const { return "ZMQException"; }
    std::string reason() const { return what(); }
    int32_t code() const { return m_code; }
    // {"errorCode": code}
    nlohmann::json userInfo() const { return {{"errorCode", m_code}}; }

private:
    int32_t m_code;
};
