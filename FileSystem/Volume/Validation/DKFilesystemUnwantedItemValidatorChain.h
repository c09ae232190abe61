// The unwanted-item chain: one adder per kind of check of a path. Every check answers the path when it
// passes and the empty text when the path is unwanted (and stays local), which stops the chain.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FileSystem/Volume/Validation/ZDValidatorChain.h"

// Built once by its owner; validateObject() is thread-safe afterwards. Names are the paths' last
// components; comparisons are exact and case-sensitive unless an adder says otherwise.
class DKFilesystemUnwantedItemValidatorChain : public ZDValidatorChain<std::string> {
public:
    DKFilesystemUnwantedItemValidatorChain();

    // Unwanted: the name's extension equals `extension` (without the dot).
    void addExtensionFileValidator(const std::string& extension);
    // Unwanted: the name ends with `suffix`.
    void addHasSufixValidator(const std::string& suffix);
    // Unwanted: the name starts with one of `prefixes`.
    void addHasPrefixesValidator(std::vector<std::string> prefixes);
    // Unwanted: the name contains one of `items`, without regard to letter case.
    void addUnwantedItemsValidator(std::vector<std::string> items);
    // Unwanted: the whole name matches the service's pattern of server-side temporary items.
    void addUnwantedServerItemValidator();
    // Unwanted: `pattern` is found anywhere in the full path (one check per pattern list).
    void addUnwantedItemRegexValidator(const std::vector<std::string>& patterns);
    // Unwanted: the name equals `name`.
    void addHasNameValidator(const std::string& name);
    // Unwanted: a component of the path starts with `prefix`.
    void addComponentStartingWithValidator(const std::string& prefix);

    // The service's pattern of server-side temporary items (ECMAScript, matched against a whole name).
    static const char* const kServerItemPattern;
    // False when `name` cannot match kServerItemPattern: it neither begins nor ends with a text that every
    // name of one of its alternatives begins or ends with.
    static bool mayBeServerItem(std::string_view name);

    // InDesign's temporary files, in a chain of their own (its answers are booleans: true when wanted).
    static std::shared_ptr<ZDValidatorChain<bool>> unwantedInDesignRegexChain();

    // The text every match of an ECMAScript `pattern` begins with: the plain and escaped characters it
    // opens with (after a "^"), up to its first class, group, wildcard, escape class or anchor; a character
    // that a quantifier follows is left out. Empty when the pattern has an alternative at its top level.
    // A path without that text cannot hold a match, and is not searched.
    static std::string leadingLiteral(std::string_view pattern);
};
