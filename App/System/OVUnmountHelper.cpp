/*
 * Runs the unmount program through a replaceable runner and turns its three outcomes (not run,
 * failed, succeeded) into a bool. Each failure is logged with the best text at hand.
 */
#include "App/System/OVUnmountHelper.h"

#include <chrono>

#include "Common/Logger/DKLogger.h"

namespace {
constexpr auto kUnmountTimeout = std::chrono::seconds(30);  // a hung unmount must not stop the launch
}

OVUnmountHelper::OVUnmountHelper(ProgramRunner runner)
    : m_runner(runner ? std::move(runner) : [](const std::string& program, const std::vector<std::string>& arguments) {
          ProcessOptions options;
          options.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(kUnmountTimeout);
          return ProcessRunner::run(program, arguments, options);
      })
{
}

bool OVUnmountHelper::forceUnmountVolume(const std::string& volume)
{
    // -u asks for an unmount and -z makes it lazy: the volume is detached now even if files on it
    // are still open.
    auto result = m_runner(kUnmountProgram, {"-u", "-z", volume});
    std::string error;
    if (!result)
        error = result.error().message;
    else if (!result->succeeded())
        error = !result->standardError.empty() ? result->standardError : result->standardOutput;
    else
        return true;
    // A program that fails without printing still gets a reason, such as "exit status 1".
    if (error.empty())
        error = "exit status " + std::to_string(result ? result->exitStatus : -1);
    DKLogError("Failed to force unmount volume %@.Error: %@", (nlohmann::json{{"volume", volume}, {"error", error}}));
    return false;
}
