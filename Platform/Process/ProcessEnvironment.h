// This process's environment as name -> value, read once per call from environ (an entry without "=" is
// left out).
#pragma once

#include <map>
#include <string>

using ProcessEnvironment = std::map<std::string, std::string>;

// Thread-safe as long as no thread changes the environment meanwhile.
ProcessEnvironment currentProcessEnvironment();
