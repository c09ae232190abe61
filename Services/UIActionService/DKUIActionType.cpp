/*
 * Turns an action type into its enumerator's name as text.
 */
#include "Services/UIActionService/DKUIActionType.h"

std::string toString(DKUIActionType type)
{
    switch (type) {
    case DKUIActionType::invokePartnerIntegration:
        return "invokePartnerIntegration";
    case DKUIActionType::viewInCloud:
        return "viewInCloud";
    case DKUIActionType::copyLink:
        return "copyLink";
    case DKUIActionType::copyDirectLink:
        return "copyDirectLink";
    case DKUIActionType::share:
        return "share";
    }
    // Reached by a value with no case above, such as one cast from an integer.
    return "unknown";
}
