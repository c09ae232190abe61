// The texts of the contact-support form (table "ContactSupport").
#pragma once

#include <string>

// Stateless. Thread-safe: all methods (each text is looked up once per process, on first use).
class ContactSupportStrings {
public:
    static constexpr const char* kTable = "ContactSupport";

    static const std::string& title();
    static const std::string& prompt();
    static const std::string& description();
    static const std::string& phone();
    static const std::string& sending();
    static const std::string& sent();
    static const std::string& noDescription();
    static const std::string& unableToContact();
};
