// One entry of the file menu the extension adds: its identifier (the action it runs), title, whether it
// can be chosen, and the entries of its submenu.
#pragma once

#include <string>
#include <vector>

// Value type.
struct DKFinderMenuItem {
    std::string identifier;
    std::string title;
    bool enabled = true;
    std::vector<DKFinderMenuItem> submenu;
};
