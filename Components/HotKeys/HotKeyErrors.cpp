#include "Components/HotKeys/HotKeyErrors.h"

namespace {
Error described(const char* domain, int code, std::string text)
{
    return Error::make(domain, code, text, {{Error::kLocalizedDescriptionKey, text}});
}

template <typename Case>
int codeOf(Case value)
{
    return static_cast<int>(value);
}
}  // namespace

Error HotKeyErrors::incorrectKey(const std::string& text)
{
    return described(kParsingDomain, codeOf(Parsing::incorrectKey), "There is no such key: " + text);
}

Error HotKeyErrors::incorrectSignature(const std::string& name)
{
    return described(kParsingDomain, codeOf(Parsing::incorrectSignature), "There is no such shortcut type: " + name);
}

Error HotKeyErrors::incorrectNumberOfModifiers(int lower, int upper)
{
    return described(kParsingDomain, codeOf(Parsing::incorrectNumberOfModifiers),
                     "The number of modifiers should be between " + std::to_string(lower) + " and " + std::to_string(upper));
}

Error HotKeyErrors::modifiersTheSame()
{
    return described(kParsingDomain, codeOf(Parsing::modifiersTheSame), "Modifiers cannot be the same");
}

Error HotKeyErrors::incorrectNumberOfKeyCodes()
{
    return described(kParsingDomain, codeOf(Parsing::incorrectNumberOfKeyCodes), "There should be exactly one key in shortcut");
}

Error HotKeyErrors::hotKeyAlreadyExists(const std::string& name)
{
    return described(kCustomParsingDomain, codeOf(CustomParsing::hotKeyAlreadyExists),
                     "A shortcut with given keys already exists: " + name);
}

Error HotKeyErrors::handlerNotFound()
{
    return described(kCustomParsingDomain, codeOf(CustomParsing::handlerNotFound), "Handler for given signature was not found");
}

Error HotKeyErrors::customRegister(CustomRegister error)
{
    switch (error) {
    case CustomRegister::parsingError:
        return described(kCustomRegisterDomain, codeOf(error), "Something went wrong while parsing a shortcut");
    case CustomRegister::registerNewError:
        return described(kCustomRegisterDomain, codeOf(error), "Something went wrong while registering a new shortcut");
    case CustomRegister::unregisterOldError:
        return described(kCustomRegisterDomain, codeOf(error), "Something went wrong while unregistering an old shortcut");
    }
    return described(kCustomRegisterDomain, codeOf(error), "");
}

Error HotKeyErrors::enabling(Enabling error)
{
    switch (error) {
    case Enabling::notFound: return described(kEnablingDomain, codeOf(error), "Unable to find shortcut for given name.");
    case Enabling::alreadyEnabled: return described(kEnablingDomain, codeOf(error), "Shortcut already enabled.");
    case Enabling::cannotBeEnabled: return described(kEnablingDomain, codeOf(error), "Shortcut cannot be enabled.");
    case Enabling::alreadyDisabled: return described(kEnablingDomain, codeOf(error), "Shortcut already disabled.");
    case Enabling::cannotBeDisabled: return described(kEnablingDomain, codeOf(error), "Shortcut cannot be disabled.");
    }
    return described(kEnablingDomain, codeOf(error), "");
}

Error HotKeyErrors::unavailable(const std::string& text) { return described(kUnavailableDomain, 1, text); }
