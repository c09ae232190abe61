#include "Platform/Process/ProcessEnvironment.h"

extern char** environ;

ProcessEnvironment currentProcessEnvironment()
{
    ProcessEnvironment environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text = *entry;
        auto equals = text.find('=');
        if (equals != std::string::npos)
            environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return environment;
}
