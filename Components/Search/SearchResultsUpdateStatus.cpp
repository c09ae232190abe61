/*
 * Turns the kind of a search outcome into its lowercase name.
 */
#include "Components/Search/SearchResultsUpdateStatus.h"

std::string toString(SearchResultsUpdateStatus::Kind kind)
{
    switch (kind) {
    case SearchResultsUpdateStatus::Kind::failed:
        return "failed";
    case SearchResultsUpdateStatus::Kind::succeeded:
        return "succeeded";
    case SearchResultsUpdateStatus::Kind::cancelled:
        return "cancelled";
    case SearchResultsUpdateStatus::Kind::skipped:
        return "skipped";
    }
    // Reached only by a value outside the enumerators, which the switch covers in full.
    return "skipped";
}
