// The errors of the hot-key component as Error values: the domain names the error type, the code its
// case, and the localized description is the fixed English text the command-line tool shows.
#pragma once

#include <string>

#include "Platform/Error.h"

class HotKeyErrors {
public:
    enum class Parsing { incorrectKey, incorrectSignature, incorrectNumberOfModifiers, modifiersTheSame, incorrectNumberOfKeyCodes };
    enum class CustomParsing { hotKeyAlreadyExists, handlerNotFound };
    enum class CustomRegister { parsingError, registerNewError, unregisterOldError };
    enum class Enabling { notFound, alreadyEnabled, cannotBeEnabled, alreadyDisabled, cannotBeDisabled };

    static constexpr const char* kParsingDomain = "HotKeyParsingError";
    static constexpr const char* kCustomParsingDomain = "CustomHotKeyParsingError";
    static constexpr const char* kCustomRegisterDomain = "CustomHotKeyRegisterError";
    static constexpr const char* kEnablingDomain = "EnablingHotKeyError";
    static constexpr const char* kUnavailableDomain = "com.orvane.hotkeys.unavailable";

    static Error incorrectKey(const std::string& text);
    static Error incorrectSignature(const std::string& name);
    static Error incorrectNumberOfModifiers(int lower, int upper);
    static Error modifiersTheSame();
    static Error incorrectNumberOfKeyCodes();
    static Error hotKeyAlreadyExists(const std::string& name);
    static Error handlerNotFound();
    static Error customRegister(CustomRegister error);
    static Error enabling(Enabling error);
    // The session offers no global shortcuts.
    static Error unavailable(const std::string& text);
};
