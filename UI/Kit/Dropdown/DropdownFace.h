// What a dropdown asks of its face (the small view in the layout showing the current choice) and of its
// list (what shows the choices while the dropdown is open).
#pragma once

#include <functional>
#include <string>

class Theme;

// Main queue only.
template <typename Item>
class DropdownFace {
public:
    virtual ~DropdownFace() = default;
    // The face's own enabled state, which its style reads.
    virtual bool isFaceEnabled() const = 0;
    virtual void setFaceEnabled(bool enabled) = 0;
    // Shows the item as the current choice.
    virtual void update(const Item& item) = 0;
    virtual void applyTheme(const Theme& theme) = 0;
    virtual void setAccessibility(const std::string& identifier) = 0;
};

// Main queue only.
template <typename Item>
class DropdownList {
public:
    using ItemChooser = std::function<void(const Item&)>;
    virtual ~DropdownList() = default;
    // What the list calls when the user picks an item (the dropdown sets it).
    virtual void setItemChooser(ItemChooser chooser) = 0;
    // Told the newly chosen item.
    virtual void update(const Item& item) = 0;
    virtual void setAccessibility(const std::string& identifier) = 0;
};
