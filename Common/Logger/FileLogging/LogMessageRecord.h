// One record handed to the rotating file loggers: the text, its kind and the call site. The kinds form
// a bit set so that a logger's level can be a cumulative mask.
#pragma once

#include <chrono>
#include <string>

enum class LogFlag : unsigned {
    error = 1u << 0,
    warning = 1u << 1,
    info = 1u << 2,
    debug = 1u << 3,
    verbose = 1u << 4,
};

// Cumulative masks of kinds.
enum class LogLevelMask : unsigned {
    off = 0,
    error = 0x01,
    warning = 0x03,
    info = 0x07,
    debug = 0x0F,
    verbose = 0x1F,
    all = 0xFFFFFFFF,
};

struct LogMessageRecord {
    std::string message;
    LogFlag flag = LogFlag::info;
    std::string file;      // full source path of the call site
    std::string function;  // the call site's function
    unsigned long line = 0;
    std::chrono::system_clock::time_point timestamp = std::chrono::system_clock::now();
};
