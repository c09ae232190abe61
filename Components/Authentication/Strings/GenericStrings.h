// The texts of the string table "Generic" that the sign-in flow shows: the continue and cancel buttons
// and the no-connection error. Each is looked up once per process and kept.
#pragma once

#include <string>

// Thread-safe: all methods.
class GenericStrings {
public:
    static constexpr const char* kTable = "Generic";

    static std::string continueButton();  // "com.orvane.generic.buttons.continue"
    static std::string cancel();          // "com.orvane.generic.buttons.cancel"
    static std::string noConnection();    // "com.orvane.generic.errors.noConnection"
};
