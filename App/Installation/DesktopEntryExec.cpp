#include "App/Installation/DesktopEntryExec.h"

std::optional<std::string> quotedExecArgument(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::nullopt;
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        if (c == '\\') {
            quoted += "\\\\\\\\";
            continue;
        }
        if (c == '%') {
            quoted += "%%";
            continue;
        }
        quoted.push_back(c);
    }
    return quoted + "\"";
}
