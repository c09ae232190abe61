// The one object through which every command reaches the application: checks that the application runs,
// connects once, and carries a request record out as a plain call (the reply is the outcome) or as a
// call that waits for the status notification naming its command identifier.
#pragma once

#include <memory>

#include "CLI/Comunication/RunningApplications.h"
#include "CLI/Executor/CLIClient.h"
#include "CLI/Executor/CLICommand.h"

// Owner: the tool's entry (one per process). Thread: the command's thread, which blocks in execute()
// until a callback on the client's callbacks queue delivers the outcome; the first outcome wins.
class CLICommandsExecutor {
public:
    CLICommandsExecutor(std::shared_ptr<CLIClient> client,
                        std::shared_ptr<const RunningApplicationsProviding> runningApplications);

    // Runs the record; blocks without a time limit. Failures: orvaneConnectNotRunning, unableToConnect,
    // executionFailed (carrying the call failure, the record's error, unexpectedResponse or
    // commandIdentifierMissing) or unknownIssue.
    Expected<CommandPayload> execute(const CLICommand& command);

    [[nodiscard]] Status ensureApplicationIsRunning() const;
    [[nodiscard]] Status connectIfNeeded();
    // The error a call failure becomes: a text "error" in its user info gives the application's error
    // with exactly that text; anything else stays as it came.
    static Error convertedCallFailure(const Error& error);

private:
    // Set once in the constructor.
    const std::shared_ptr<CLIClient> m_client;
    const std::shared_ptr<const RunningApplicationsProviding> m_runningApplications;
};
