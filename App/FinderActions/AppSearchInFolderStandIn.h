// Stands in for the search window until it exists: a search-in-folder action is logged with its drive and
// folder, and nothing opens.
#pragma once

#include "Services/UIActionService/DKUIActionSearchPresenting.h"

// Stateless. Thread-safe: all methods.
class AppSearchInFolderStandIn final : public DKUIActionSearchPresenting {
public:
    void searchIn(const OVSearchLocation& location) override;
};
