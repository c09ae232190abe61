#include "Components/Alerts/MessageProvider.h"

#include "Components/Strings/GenericStrings.h"

std::vector<AlertButton> MessageProvider::effectiveButtons() const
{
    if (buttons.empty())
        return {{GenericStrings::ok(), false}};
    return buttons;
}
