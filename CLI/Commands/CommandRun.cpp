#include "CLI/Commands/CommandRun.h"

#include "CLI/Executor/CLICommandError.h"
#include "CLI/Output/Prettifier.h"
#include "CLI/Output/TerminalColors.h"

int CommandRun::printResult(const CommandPayload& payload)
{
    if (payload.kind == CommandPayload::Kind::text) {
        printTextResult(payload.value.is_string() ? payload.value.get<std::string>() : payload.value.dump());
        return 0;
    }
    if (auto printed = Prettifier::print(payload.value); !printed)
        return reportFailure(printed.error());
    return 0;
}

std::string CommandRun::failureLine(const Error& error, bool colors)
{
    return TerminalColors::paint(errorMessage(error), TerminalColors::kRed, colors);
}

int CommandRun::reportFailure(const Error& error)
{
    StderrOutputStream::write(failureLine(error, TerminalColors::colorsEnabled()) + "\n");
    return 1;
}
