// The file manager's search in a folder: opens the application's search window in the folder's drive and
// folder. Without windows (a headless application) the action is logged and nothing opens.
#pragma once

#include <functional>

#include "Services/UIActionService/DKUIActionSearchPresenting.h"

// Immutable. Thread-safe: all methods (the window moves to the main queue itself).
class AppSearchInFolderStandIn final : public DKUIActionSearchPresenting {
public:
    using ShowSearch = std::function<void(const OVSearchLocation& location)>;

    // showSearch: none when the application has no windows.
    explicit AppSearchInFolderStandIn(ShowSearch showSearch = {});
    void searchIn(const OVSearchLocation& location) override;

private:
    // Set once in the constructor.
    const ShowSearch m_showSearch;
};
