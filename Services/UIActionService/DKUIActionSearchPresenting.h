// Opens the search window scoped to a folder: the search-in-folder action's one outlet.
#pragma once

#include "Services/UIActionService/OVSearchLocation.h"

// Thread-safe: called on the IPC callbacks queue; an implementation moves to the main queue itself and
// returns at once.
class DKUIActionSearchPresenting {
public:
    virtual ~DKUIActionSearchPresenting() = default;
    virtual void searchIn(const OVSearchLocation& location) = 0;
};
