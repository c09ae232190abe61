#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "Components/Authentication/Keychain/FileKeychain.h"
#include "Components/Authentication/Keychain/SecretServiceKeychain.h"
#include "Components/SimpleDataCipher/OVSimpleDataCipher.h"

namespace {
std::string uniqueText(const std::string& prefix)
{
    std::random_device random;
    return prefix + std::to_string(::getpid()) + "-" + std::to_string(random()) + std::to_string(random());
}

// A temporary folder removed with everything in it when the test ends, also on failure.
struct TemporaryFolder {
    TemporaryFolder() : path(std::filesystem::temp_directory_path() / uniqueText("cipher-"))
    {
        std::filesystem::create_directories(path);
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

enum class Backend { file, secretService };

// Runs every case once over the file keychain and once over the Secret Service (skipped without one).
class SimpleDataCipherTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::secretService && !SecretServiceKeychain::isAvailable())
            GTEST_SKIP() << "no Secret Service in this session";
        m_keyText = uniqueText("uuid-and-configured-secret-");
    }
    void TearDown() override
    {
        if (GetParam() == Backend::secretService && SecretServiceKeychain::isAvailable()) {
            SecretServiceKeychain keychain;
            for (const auto& text : m_usedKeyTexts)
                (void)keychain.remove(OVSimpleDataCipher::kKeychainService, OVSimpleDataCipher::accountForKeyText(text));
        }
    }
    std::shared_ptr<KeychainBackend> keychain()
    {
        if (GetParam() == Backend::secretService)
            return std::make_shared<SecretServiceKeychain>();
        return std::make_shared<FileKeychain>(m_folder.path / "Keychain");
    }
    // A cipher as a new process would make it: nothing cached.
    std::shared_ptr<OVSimpleDataCipher> freshCipher() { return std::make_shared<OVSimpleDataCipher>(keychain(), m_folder.path); }
    const std::string& keyText(const std::string& text = {})
    {
        m_usedKeyTexts.push_back(text.empty() ? m_keyText : text);
        return m_usedKeyTexts.back();
    }

    // Forks a child that runs `work` with a fresh cipher and hands back what it writes to the pipe.
    pid_t spawn(const std::function<std::string(OVSimpleDataCipher&)>& work, int& readEnd)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            std::string out;
            {
                auto cipher = freshCipher();
                out = work(*cipher);
            }
            ssize_t ignored = ::write(fds[1], out.data(), out.size());
            (void)ignored;
            ::_exit(0);
        }
        ::close(fds[1]);
        readEnd = fds[0];
        return child;
    }
    static std::string collect(pid_t child, int readEnd)
    {
        std::string out;
        char buffer[512];
        ssize_t n;
        while ((n = ::read(readEnd, buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
        ::close(readEnd);
        int status = 0;
        if (child > 0)
            ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return out;
    }

    TemporaryFolder m_folder;
    std::string m_keyText;
    std::vector<std::string> m_usedKeyTexts;
};
}  // namespace

INSTANTIATE_TEST_SUITE_P(Backends, SimpleDataCipherTest, ::testing::Values(Backend::file, Backend::secretService),
                         [](const auto& info) { return info.param == Backend::file ? "File" : "SecretService"; });

TEST_P(SimpleDataCipherTest, SealsAndOpensTextsWithFreshNonces)
{
    auto cipher = freshCipher();
    const auto& key = keyText();
    for (std::string text : {std::string(), std::string("4c7b0e59-2f44-4d4b-9e1f-6c0c0b7f6a21"),
                             std::string("p\xC3\xA4ss w\xC3\xB6rd \xF0\x9F\x94\x91"), std::string(5000, 'x')}) {
        auto first = cipher->encryptString(text, key);
        auto second = cipher->encryptString(text, key);
        ASSERT_TRUE(first && second);
        EXPECT_NE(*first, *second);
        EXPECT_EQ(first->find(text.empty() ? std::string("\x01") : text), std::string::npos);
        EXPECT_EQ(cipher->decryptString(*first, key), text);
        EXPECT_EQ(freshCipher()->decryptString(*second, key), text);
    }
}

TEST_P(SimpleDataCipherTest, RefusesWhatFailsAuthenticationOrIsNotSealed)
{
    auto cipher = freshCipher();
    const auto& key = keyText();
    const auto& otherKey = keyText(uniqueText("other-"));
    auto sealed = cipher->seal("refresh-token-value", key);
    ASSERT_TRUE(sealed);
    ASSERT_TRUE(cipher->seal("x", otherKey));

    auto bytes = *OVSimpleDataCipher::base64Decode(*sealed);
    std::string flippedTag = bytes, flippedData = bytes, flippedNonce = bytes;
    flippedTag.back() ^= 1;
    flippedData[1 + 12] ^= 0x20;
    flippedNonce[1] ^= 1;
    struct Case {
        std::string text;
        std::string key;
        int code;
    } cases[] = {
        {*sealed, otherKey, OVSimpleDataCipher::kAuthenticationFailed},
        {*sealed, keyText(uniqueText("never-used-")), OVSimpleDataCipher::kMissingKey},
        {OVSimpleDataCipher::base64Encode(flippedTag), key, OVSimpleDataCipher::kAuthenticationFailed},
        {OVSimpleDataCipher::base64Encode(flippedData), key, OVSimpleDataCipher::kAuthenticationFailed},
        {OVSimpleDataCipher::base64Encode(flippedNonce), key, OVSimpleDataCipher::kAuthenticationFailed},
        {OVSimpleDataCipher::base64Encode(bytes.substr(0, bytes.size() - 1)), key, OVSimpleDataCipher::kAuthenticationFailed},
        {*sealed + "\n", key, OVSimpleDataCipher::kMalformed},
        {"not base64!", key, OVSimpleDataCipher::kMalformed},
        {OVSimpleDataCipher::base64Encode("short"), key, OVSimpleDataCipher::kMalformed},
        {*sealed, "", OVSimpleDataCipher::kInvalidKey},
    };
    for (const auto& entry : cases) {
        auto opened = cipher->open(entry.text, entry.key);
        ASSERT_FALSE(opened) << entry.text;
        EXPECT_EQ(opened.error().code, entry.code) << opened.error().description();
    }
    // The fallible form answers none with one line on standard output that names no secret.
    testing::internal::CaptureStdout();
    EXPECT_EQ(cipher->decryptString(*sealed, otherKey), std::nullopt);
    EXPECT_EQ(cipher->encryptString("refresh-token-value", ""), std::nullopt);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Error while decription: "), std::string::npos);
    EXPECT_NE(printed.find("Error while encription: "), std::string::npos);
    EXPECT_EQ(printed.find("refresh-token-value"), std::string::npos);
    EXPECT_EQ(printed.find(key), std::string::npos);
}

TEST_P(SimpleDataCipherTest, ThreadsOfOneProcessShareOneKey)
{
    auto cipher = freshCipher();
    const auto& key = keyText();
    std::array<std::string, 8> sealed;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < sealed.size(); ++i)
        threads.emplace_back([&, i] { sealed[i] = cipher->encryptString("secret-" + std::to_string(i), key).value_or(""); });
    for (auto& thread : threads)
        thread.join();
    auto reader = freshCipher();
    for (size_t i = 0; i < sealed.size(); ++i)
        EXPECT_EQ(reader->decryptString(sealed[i], key), "secret-" + std::to_string(i));
}

TEST_P(SimpleDataCipherTest, ValueSealedInOneProcessOpensInAnother)
{
    const auto& key = keyText();
    // Two children make the key at the same moment: the lock lets only one key exist, so both values open.
    int readA = -1, readB = -1;
    pid_t a = spawn([&](OVSimpleDataCipher& cipher) { return cipher.encryptString("token-from-a", key).value_or(""); }, readA);
    pid_t b = spawn([&](OVSimpleDataCipher& cipher) { return cipher.encryptString("token-from-b", key).value_or(""); }, readB);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    std::string sealedA = collect(a, readA), sealedB = collect(b, readB);
    auto parent = freshCipher();
    EXPECT_EQ(parent->decryptString(sealedA, key), "token-from-a");
    EXPECT_EQ(parent->decryptString(sealedB, key), "token-from-b");

    // And the other way: sealed here, opened by a child.
    auto sealed = parent->encryptString("proxy-password", key);
    ASSERT_TRUE(sealed);
    int readC = -1;
    pid_t c = spawn([&](OVSimpleDataCipher& cipher) { return cipher.decryptString(*sealed, key).value_or("<none>"); }, readC);
    ASSERT_GT(c, 0);
    EXPECT_EQ(collect(c, readC), "proxy-password");
}

TEST(SimpleDataCipher, DamagedKeyItemIsAnErrorNotANewKey)
{
    TemporaryFolder folder;
    auto keychain = std::make_shared<FileKeychain>(folder.path / "Keychain");
    std::string key = "drive-uuid-and-secret";
    ASSERT_TRUE(keychain->store(OVSimpleDataCipher::kKeychainService, OVSimpleDataCipher::accountForKeyText(key), "short"));
    OVSimpleDataCipher cipher(keychain, folder.path);
    auto sealed = cipher.seal("x", key);
    ASSERT_FALSE(sealed);
    EXPECT_EQ(sealed.error().code, OVSimpleDataCipher::kKeychainFailure);
    EXPECT_EQ(*keychain->load(OVSimpleDataCipher::kKeychainService, OVSimpleDataCipher::accountForKeyText(key)), "short");
}

TEST(SimpleDataCipher, Base64IsStrictStandardBase64)
{
    for (std::string text : {"", "f", "fo", "foo", "foob", "fooba", "foobar"})
        EXPECT_EQ(OVSimpleDataCipher::base64Decode(OVSimpleDataCipher::base64Encode(text)), text);
    EXPECT_EQ(OVSimpleDataCipher::base64Encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(OVSimpleDataCipher::base64Encode("fo"), "Zm8=");
    for (std::string bad : {"Zm8", "Zm8=\n", "Zm 8=", "Zm-8", "Z===", "=m8="})
        EXPECT_EQ(OVSimpleDataCipher::base64Decode(bad), std::nullopt) << bad;
}
