// Account's derived answers.
#include "Common/Models/Account.h"

std::string Account::username() const
{
    return drive ? drive->username : std::string();
}

std::string Account::domain() const
{
    return drive ? drive->domain() : std::string();
}

// Gives an empty text when the account has no drive.
std::string Account::deviceID() const
{
    return drive ? drive->deviceID : std::string();
}

std::string Account::usernameAtDomainLabel() const
{
    // Without a drive both parts are empty and the label is "@".
    return username() + "@" + domain();
}
