// The states the status-bar item shows, with their integer values towards the application shell.
#pragma once

enum class OVStatusBarItemViewState : int {
    syncDisabled = 0,
    syncing = 1,
    idle = 2,
    offline = 3,
    error = 4,
};
