// The built-in list of items that stay local and never reach the cloud: editors' temporary and backup
// files, lock files, system metadata, partial downloads, Office owner files and "._" companions. Checks
// run cheapest first and stop at the first that declares the path unwanted; answers are cached per key.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "FileSystem/Volume/Validation/DKFilesystemUnwantedItemValidatorChain.h"

// What the daemon asks: the path when it is wanted, none when it stays local.
class OVFileSystemUnwantedItemValidator {
public:
    virtual ~OVFileSystemUnwantedItemValidator() = default;
    // Thread-safe. key: the cache key; callers pass the path itself.
    virtual std::optional<std::string> validatePath(const std::string& path, const std::string& key) = 0;
};

// Thread-safe: the chain is read-only after construction.
class DKFilesystemUnwantedItemValidator final : public OVFileSystemUnwantedItemValidator {
public:
    // A path is represented by itself when it passes and by the empty text when unwanted.
    using Chain = DKFilesystemUnwantedItemValidatorChain;

    DKFilesystemUnwantedItemValidator();

    std::optional<std::string> validatePath(const std::string& path, const std::string& key) override;

    // How many times the checks ran (tests of the cache).
    std::size_t evaluations() const { return m_evaluations.load(); }

    // The InDesign temporary-file check on its own chain: true when wanted, false for a temporary file.
    static std::shared_ptr<ZDValidatorChain<bool>> inDesignChain();

private:
    // Set once in the constructor.
    Chain m_chain;
    std::atomic<std::size_t> m_evaluations{0};
};
