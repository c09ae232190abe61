// The one text lookup the sign-in flow uses: (table, key, English default) -> text, installed by the
// process, and the "%@" formatting of texts that take one argument. Until a lookup is installed the
// English default is answered.
#pragma once

#include <functional>
#include <string>

// Thread-safe: all methods.
class LocalizedText {
public:
    using Lookup = std::function<std::string(const std::string& table, const std::string& key,
                                             const std::string& englishDefault)>;

    // Installs the lookup; texts already kept by their users keep their value.
    static void setLookup(Lookup lookup);
    static std::string lookup(const std::string& table, const std::string& key, const std::string& englishDefault);
    // The text looked up on the first call for this table and key and kept for the process's life.
    static std::string kept(const std::string& table, const std::string& key, const std::string& englishDefault);
    // Replaces the first "%@" (or "%1$@") of the format with the argument; a format without one is
    // returned unchanged.
    static std::string format(const std::string& format, const std::string& argument);
};
