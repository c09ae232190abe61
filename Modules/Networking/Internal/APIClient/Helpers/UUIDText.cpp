#include "Modules/Networking/Internal/APIClient/Helpers/UUIDText.h"

#include "Platform/Identifiers/UUIDString.h"

std::string UUIDText::random()
{
    return makeUUIDString();
}
