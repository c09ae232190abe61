/*
 * Runs the openssl program as a child process to write a self-signed certificate and its key into
 * a folder, and hands back the two paths, or an error text when the child does not exit with 0.
 */
#include "tests/support/FakeCloud/TestCertificate.h"

#include <fcntl.h>
#include <spawn.h>

#include "tests/support/ChildProcesses.h"

extern char** environ;

namespace fakecloud {
namespace {
// Looks the program up on PATH and discards its output, so a caller learns only success or
// failure. The pointers in argv point into the strings of arguments, which must therefore stay
// unchanged until the spawn.
bool run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself; without a child there is nothing to wait for.
    if (spawned != 0)
        return false;
    // A key takes well under a second to make; a run that hangs (no entropy, a prompt) is ended.
    return waitForChildExit(pid, std::chrono::seconds(60)) == 0;
}
}

std::expected<TestCertificate, std::string> makeTestCertificate(const std::filesystem::path& dir, const std::string& name,
                                                                const std::vector<std::string>& dnsNames,
                                                                const std::vector<std::string>& ipAddresses)
{
    std::filesystem::create_directories(dir);
    TestCertificate result{dir / (name + ".crt"), dir / (name + ".key")};
    std::string alternativeNames;
    // Puts a comma before every entry but the first: DNS names "a" and "b" give "DNS:a,DNS:b".
    auto addName = [&](const char* kind, const std::string& value) {
        if (!alternativeNames.empty())
            alternativeNames.append(",");
        alternativeNames.append(kind).append(value);
    };
    for (const auto& dns : dnsNames)
        addName("DNS:", dns);
    for (const auto& ip : ipAddresses)
        addName("IP:", ip);
    // The first DNS name wins, then the first IP address, then the file name stem.
    std::string commonName = dnsNames.empty() ? (ipAddresses.empty() ? name : ipAddresses[0]) : dnsNames[0];
    // "-nodes" leaves the key unencrypted, so openssl asks for no passphrase.
    std::vector<std::string> arguments{"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                       "-keyout", result.privateKeyFile.string(), "-out", result.certificateFile.string(),
                                       "-subj", std::string("/CN").append("=").append(commonName), "-addext", std::string("subjectAltName=").append(alternativeNames),
                                       "-addext", "basicConstraints=critical,CA:TRUE"};
    arguments.insert(arguments.end(), {"-days", "2"});
    if (!run(arguments))
        return std::unexpected("openssl could not make the certificate " + name);
    return result;
}

}  // namespace fakecloud
