// Key folding of the case-insensitive collections.
#include "Common/Collections/CaseInsensitiveKey.h"

#include "Common/Unicode/Unicode.h"

const char* toString(CanonicalEquivalence equivalence)
{
    switch (equivalence) {
    case CanonicalEquivalence::distinct:
        return "distinct";
    case CanonicalEquivalence::equal:
        return "equal";
    }
    return "unknown";
}

std::string CaseInsensitiveKey::fold(std::string_view key, CanonicalEquivalence equivalence)
{
    return equivalence == CanonicalEquivalence::equal ? Unicode::lowercasedPrecomposed(key) : Unicode::lowercased(key);
}
