// Self-signed certificates made at test time with the openssl program, for TLS tests of the fake cloud.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace fakecloud {

struct TestCertificate {
    std::filesystem::path certificateFile;  // PEM; also the trust anchor a client is given
    std::filesystem::path privateKeyFile;
};

// Makes a key and a certificate valid for the DNS names and IP addresses given (subjectAltName) in dir.
std::expected<TestCertificate, std::string> makeTestCertificate(const std::filesystem::path& dir, const std::string& name,
                                                                const std::vector<std::string>& dnsNames,
                                                                const std::vector<std::string>& ipAddresses);

}  // namespace fakecloud
