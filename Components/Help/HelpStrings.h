// The texts of the settings window's Help page (table "Help").
#pragma once

#include <string>

// Stateless. Thread-safe: all methods (each text is looked up once per process, on first use).
class HelpStrings {
public:
    static constexpr const char* kTable = "Help";

    static const std::string& navigationTitle();
    static const std::string& title();
    static const std::string& takeTrainingButton();
    static const std::string& takeTrainingDescription();
    static const std::string& visitHelpdeskButton();
    static const std::string& visitHelpdeskDescription();
    static const std::string& contactSupportButton();
    static const std::string& contactSupportDescription();
    static const std::string& debugLogs();
};
