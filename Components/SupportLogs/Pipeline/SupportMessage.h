// What the support e-mail carries: the user's message and contact and where the logs were uploaded.
#pragma once

#include <string>

#include "Components/SupportLogs/Pipeline/SupportLogsLocation.h"

struct SupportMessage {
    std::string message;
    std::string contact;  // a phone number in the contact-support form; may be empty
    SupportLogsLocation logsLocation;
};
