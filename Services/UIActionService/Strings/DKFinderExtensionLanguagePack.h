// The texts the file-manager extension shows (menu titles and badge labels), in the application's current
// language, under the keys the extension reads.
#pragma once

#include <nlohmann/json.hpp>

// Stateless. Thread-safe: all methods.
class DKFinderExtensionLanguagePack {
public:
    // A new object of 23 texts each time.
    static nlohmann::json languagePack();
};
