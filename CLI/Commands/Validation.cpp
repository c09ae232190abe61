#include "CLI/Commands/Validation.h"

#include "CLI/Commands/CommandArgumentValues.h"
#include "CLI/Executor/CLICommandError.h"

Error Validation::incorrectModeError(const std::string& mode)
{
    return describedError(kErrorDomain, incorrectMode,
                          "\"" + mode + "\" logs mode is not supported. Supported modes: " + ModeType::logsMode().listText());
}

Error Validation::incorrectAutoLaunchModeError(const std::string& mode)
{
    return describedError(kErrorDomain, incorrectAutoLaunchMode,
                          "\"" + mode + "\" auto-lauch mode is not supported. Supported modes: " +
                              ModeType::autoLaunchMode().listText());
}

Error Validation::incorrectProxyModeError(const std::string& mode)
{
    return describedError(kErrorDomain, incorrectProxyMode,
                          "\"" + mode + "\" proxy mode is not supported. Supported modes: " +
                              ModeType::proxyMode().listText());
}

Error Validation::missingOptionError(const std::string& option)
{
    return describedError(kErrorDomain, missingOption, "\"" + option + "\" is required.");
}

Error Validation::atLeastOneOfOptionsRequiredError(const std::vector<std::string>& options)
{
    std::string text = "At least one of ";
    for (size_t i = 0; i < options.size(); ++i) {
        if (i > 0)
            text += " or ";
        text += "\"" + options[i] + "\"";
    }
    return describedError(kErrorDomain, atLeastOneOfOptionsRequired, text + " is required");
}

Error Validation::localFolderError(const std::string& text)
{
    return describedError(kErrorDomain, localFolderRefused, text);
}

Status Validation::credentialsAllPresent(const std::string& username, const std::string& domain,
                                         const std::string& password)
{
    if (username.empty())
        return makeUnexpected(missingOptionError("--username"));
    if (domain.empty())
        return makeUnexpected(missingOptionError("--domain"));
    if (password.empty())
        return makeUnexpected(missingOptionError("--password"));
    return {};
}

Status Validation::labelOrStartPathPresent(const std::string& driveName, const std::string& cloudStartPath)
{
    if (driveName.empty() && cloudStartPath.empty())
        return makeUnexpected(atLeastOneOfOptionsRequiredError({"--driveName", "--cloudStartPath"}));
    return {};
}

Status Validation::credentialPair(const std::string& username, const std::string& password)
{
    if (!username.empty() && password.empty())
        return makeUnexpected(missingOptionError("--password"));
    if (username.empty() && !password.empty())
        return makeUnexpected(missingOptionError("--username"));
    return {};
}
