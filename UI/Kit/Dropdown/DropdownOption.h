// An option of an options dropdown: its title, an optional explanation shown in a popover while the
// pointer is over its row, and whether it can be picked. The option types belong to the screens.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "UI/Kit/Tooltips/PopoverTooltipProperties.h"

class DropdownOption {
public:
    virtual ~DropdownOption() = default;
    virtual std::string title() const = 0;
    virtual std::optional<PopoverTooltipProperties> tooltip() const { return std::nullopt; }
    virtual bool isEnabled() const { return true; }
};

// An option shown with an image before its title (the co-editing applications and integrations).
class DropdownOptionWithImage : public DropdownOption {
public:
    // The image of the application's resources (":/images/<name>.svg"); empty: none.
    virtual std::string imageName() const = 0;
};

// How options travel through a dropdown.
using DropdownOptionItem = std::shared_ptr<const DropdownOption>;
