// A stand-in for the desktop's office program and browser in tests. As the office program it opens each
// file it is given for writing (as an editor holding a document does) and keeps it open until the control
// folder holds "release"; as the browser ("--browser") it records the address it was given. What it did
// goes to the control folder ($ORVANE_STANDIN_CONTROL): "holding" lists the files it holds, "browser"
// the addresses, one a line; "released" once it let go (also when the folder is removed).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kLongestHold = std::chrono::minutes(5);  // a forgotten stand-in ends by itself

void appendLine(const std::filesystem::path& file, const std::string& line)
{
    std::ofstream(file, std::ios::app) << line << "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    const char* control = std::getenv("ORVANE_STANDIN_CONTROL");
    if (!control || !*control)
        return 2;
    std::filesystem::path folder(control);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments.front() == "--browser") {
        for (std::size_t index = 1; index < arguments.size(); ++index)
            appendLine(folder / "browser", arguments[index]);
        return 0;
    }
    // Never keeps the launching test's output pipes open while it holds a document.
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    std::vector<int> descriptors;
    for (const auto& argument : arguments) {
        std::string path = argument.starts_with("file://") ? argument.substr(7) : argument;
        int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND);
        if (descriptor < 0) {
            appendLine(folder / "failed", path);
            continue;
        }
        descriptors.push_back(descriptor);
        appendLine(folder / "holding", path);
    }
    auto deadline = std::chrono::steady_clock::now() + kLongestHold;
    // Also ends when the test removed its control folder.
    while (!std::filesystem::exists(folder / "release") && std::filesystem::exists(folder) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPollInterval);
    for (int descriptor : descriptors)
        ::close(descriptor);
    appendLine(folder / "released", std::to_string(descriptors.size()));
    return 0;
}
