// Shared pieces of the drives tests: a small reversible test cipher (hex of the bytes XOR-ed with the key,
// behind a marker), a temporary folder, and a drive store on a real SQLite file in it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Common/UserInfo/OVDataCipher.h"
#include "Services/DrivesService/DKDriveSettingsStorage.h"
#include "tests/support/WaitFor.h"

// Gives the drive tests a store they can open in one call: a folder, a cipher and a fixed secret
// go into a database, which is wrapped in a storage object once it opens. The cipher writes text
// as a marker plus two hex digits per byte and reads the same form back, so both directions must
// use the same key. The folder guard deletes its whole tree when it ends, so it has to outlive the
// store.
class TestCipher final : public OVDataCipher {
public:
    std::atomic<bool> failSealing{false};

    std::optional<std::string> encryptString(const std::string& text, const std::string& key) const override
    {
        if (failSealing || key.empty())
            return std::nullopt;
        static const char* digits = "0123456789abcdef";
        std::string sealed = "sealed:";
        for (std::size_t index = 0; index < text.size(); ++index) {
            // The key repeats over the text: with key "k", the text "A" gives 0x41 ^ 0x6b = 0x2a,
            // so the result is "sealed:2a".
            auto byte = static_cast<unsigned char>(text[index] ^ key[index % key.size()]);
            sealed.push_back(digits[byte >> 4]);
            sealed.push_back(digits[byte & 15]);
        }
        return sealed;
    }
    std::optional<std::string> decryptString(const std::string& sealed, const std::string& key) const override
    {
        // The marker is 7 characters long; the rest must be whole hex pairs, and a bare marker
        // decodes to an empty string.
        if (sealed.rfind("sealed:", 0) != 0 || key.empty() || (sealed.size() - 7) % 2)
            return std::nullopt;
        std::string text;
        for (std::size_t index = 7; index < sealed.size(); index += 2) {
            auto byte = static_cast<char>(std::stoi(sealed.substr(index, 2), nullptr, 16));
            // The size of the text so far is the index of this byte, which picks the key byte used
            // in sealing.
            text.push_back(static_cast<char>(byte ^ key[text.size() % key.size()]));
        }
        return text;
    }
};

class TestFolder {
public:
    TestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-drives-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TestFolder()
    {
        std::error_code ignored;
        // The error_code overload reports failure without throwing a filesystem error out of the
        // destructor.
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline constexpr const char* kTestCipherSecret = "0123456789abcdef0123456789abcdef01234567";

inline std::shared_ptr<DKDriveSettingsStorage> openTestStore(const std::filesystem::path& folder,
                                                             std::shared_ptr<TestCipher> cipher = nullptr)
{
    // Pass a cipher in to keep a handle on it, for example to set failSealing after the store is
    // open.
    if (!cipher)
        cipher = std::make_shared<TestCipher>();
    auto database = std::make_shared<DKDriveSettingsDB>(folder, "Drives.db", cipher, kTestCipherSecret);
    if (!database->openDatabase())
        return nullptr;
    return std::make_shared<DKDriveSettingsStorage>(database);
}

// Waits (bounded) until a condition holds.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(15))
{
    return waitFor(condition, limit);
}
