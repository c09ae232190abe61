/*
 * Checks a cipher that seals texts under a key kept in a keychain, with most cases run once per
 * kind of keychain. Sealing makes the key for a key text when there is none yet, while opening
 * only looks it up. Tests take new cipher objects over the same storage to show that a key comes
 * from the keychain and not from a cache. For work across processes the test program starts itself
 * again, passes the input through environment variables and reads the answer from a file.
 */
#include <array>
#include <list>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "Components/Authentication/Keychain/FileKeychain.h"
#include "Components/Authentication/Keychain/SecretServiceKeychain.h"
#include "Components/SimpleDataCipher/OVSimpleDataCipher.h"
#include "Platform/Text/Base64.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TemporaryFolder.h"

namespace {
// The Secret Service outlives a test and is shared by the whole session, so key texts must not
// repeat between runs, even ones running at the same time.
std::string uniqueText(const std::string& prefix)
{
    std::random_device random;
    return prefix + std::to_string(::getpid()) + "-" + std::to_string(random()) + std::to_string(random());
}

// A temporary folder removed with everything in it when the test ends, also on failure.
enum class Backend { file, secretService };

// Runs every case once over the file keychain and once over the Secret Service (skipped without one).
class SimpleDataCipherTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // A skip in SetUp() does not stop TearDown() from running, which is why the availability
        // is asked again there.
        if (GetParam() == Backend::secretService && !SecretServiceKeychain::isAvailable())
            GTEST_SKIP() << "no Secret Service in this session";
        m_keyText = uniqueText("uuid-and-configured-secret-");
    }
    void TearDown() override
    {
        // File keychain items vanish with the temporary folder, but Secret Service items have to
        // be removed one by one. The result is ignored because some key texts, such as the never
        // used one, have no item.
        if (GetParam() == Backend::secretService && SecretServiceKeychain::isAvailable()) {
            SecretServiceKeychain keychain;
            for (const auto& text : m_usedKeyTexts)
                (void)keychain.remove(OVSimpleDataCipher::kKeychainService, OVSimpleDataCipher::accountForKeyText(text));
        }
    }
    // Each call makes a new object over the same storage, so two ciphers can share a key only
    // through what was stored.
    std::shared_ptr<KeychainBackend> keychain()
    {
        if (GetParam() == Backend::secretService)
            return std::make_shared<SecretServiceKeychain>();
        return std::make_shared<FileKeychain>(m_folder.path() / "Keychain");
    }
    // A cipher as a new process would make it: nothing cached.
    std::shared_ptr<OVSimpleDataCipher> freshCipher() { return std::make_shared<OVSimpleDataCipher>(keychain(), m_folder.path()); }
    // Every key text handed out is noted so that TearDown() can remove its item; without an
    // argument it is the test's own key text. Callers hold the returned reference while asking for
    // further keys, which a list allows and a growing vector would not.
    const std::string& keyText(const std::string& text = {})
    {
        m_usedKeyTexts.push_back(text.empty() ? m_keyText : text);
        return m_usedKeyTexts.back();
    }

    // Starts this test program again as a child process (a fresh process: no cipher cache, no D-Bus
    // connection inherited) that seals or opens one value; its answer lands in a file.
    struct Child {
        std::unique_ptr<ChildProcess> process = std::make_unique<ChildProcess>();
        std::filesystem::path answer;
    };
    Child spawnChild(const std::string& mode, const std::string& text, const std::string& key)
    {
        // Numbers the answer files, answer-1, answer-2 and so on, so children of one test do not
        // overwrite each other's answers.
        static int counter = 0;
        Child child;
        child.answer = m_folder.path() / ("answer-" + std::to_string(++counter));
        std::vector<std::string> environment = {
            "ORVANE_CIPHER_CHILD_MODE=" + mode, "ORVANE_CIPHER_CHILD_TEXT=" + text, "ORVANE_CIPHER_CHILD_KEY=" + key,
            "ORVANE_CIPHER_CHILD_BACKEND=" + std::string(GetParam() == Backend::file ? "file" : "secret-service"),
            "ORVANE_CIPHER_CHILD_FOLDER=" + m_folder.path().string(), "ORVANE_CIPHER_CHILD_ANSWER=" + child.answer.string()};
        // The bus address and runtime folder let the child reach the same session bus, and with it
        // the same Secret Service. Variables that are not set are left out, as a string cannot be
        // built from a null pointer.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "HOME", "PATH"})
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        auto report = child.answer;
        // This appends to the file name itself, giving answer-1.out beside answer-1, where the /
        // operator would name an entry inside it.
        report += ".out";  // the child's own report
        EXPECT_TRUE(startThisTestProgram(*child.process, "SimpleDataCipherChild.Run", std::move(environment), report));
        return child;
    }
    static std::string collect(const Child& child)
    {
        // The answer is complete only after the child has ended, so waiting comes first. If the
        // child wrote nothing the result is empty text and the caller's comparison fails.
        EXPECT_EQ(child.process->waitForExit(std::chrono::seconds(60)), 0);
        std::ifstream in(child.answer, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TemporaryFolder m_folder;
    std::string m_keyText;
    std::list<std::string> m_usedKeyTexts;  // stable references
};
}  // namespace

INSTANTIATE_TEST_SUITE_P(Backends, SimpleDataCipherTest, ::testing::Values(Backend::file, Backend::secretService),
                         [](const auto& info) { return info.param == Backend::file ? "File" : "SecretService"; });

TEST_P(SimpleDataCipherTest, SealsAndOpensTextsWithFreshNonces)
{
    auto cipher = freshCipher();
    const auto& key = keyText();
    // The texts cover the empty one, plain ASCII, characters of two and four UTF-8 bytes, and one
    // of 5000 bytes.
    for (std::string text : {std::string(), std::string("4c7b0e59-2f44-4d4b-9e1f-6c0c0b7f6a21"),
                             std::string("p\xC3\xA4ss w\xC3\xB6rd \xF0\x9F\x94\x91"), std::string(5000, 'x')}) {
        auto first = cipher->encryptString(text, key);
        auto second = cipher->encryptString(text, key);
        ASSERT_TRUE(first && second);
        // The same text under the same key must seal differently each time, otherwise equal
        // secrets could be recognized by their sealed form.
        EXPECT_NE(*first, *second);
        // An empty text is found at position 0 of any string, so for that case a byte that Base64
        // never contains is searched for instead.
        EXPECT_EQ(first->find(text.empty() ? std::string("\x01") : text), std::string::npos);
        EXPECT_EQ(cipher->decryptString(*first, key), text);
        // A new cipher has no cached key, so this opens only if the key really reached the
        // keychain.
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
    // Sealing once makes the other key exist. Without this, opening with it would report a missing
    // key instead of a failed authentication.
    ASSERT_TRUE(cipher->seal("x", otherKey));

    // The sealed text is taken apart so that one bit can be changed in each region: the nonce from
    // byte 1, the data from byte 13 and the tag at the very end.
    auto bytes = *Base64::decode(*sealed);
    std::string flippedTag = bytes, flippedData = bytes, flippedNonce = bytes;
    flippedTag.back() ^= 1;
    flippedData[1 + 12] ^= 0x20;
    flippedNonce[1] ^= 1;
    // Each entry pairs an input with the one code it must give. Cutting a single byte leaves
    // enough to try, so authentication fails, while the five bytes of "short" are malformed before
    // any key matters. A trailing newline is refused too, so the Base64 reading is strict. The
    // never used key gives kMissingKey, which shows that opening does not create keys.
    struct Case {
        std::string text;
        std::string key;
        int code;
    } cases[] = {
        {*sealed, otherKey, OVSimpleDataCipher::kAuthenticationFailed},
        {*sealed, keyText(uniqueText("never-used-")), OVSimpleDataCipher::kMissingKey},
        {Base64::encode(flippedTag), key, OVSimpleDataCipher::kAuthenticationFailed},
        {Base64::encode(flippedData), key, OVSimpleDataCipher::kAuthenticationFailed},
        {Base64::encode(flippedNonce), key, OVSimpleDataCipher::kAuthenticationFailed},
        {Base64::encode(bytes.substr(0, bytes.size() - 1)), key, OVSimpleDataCipher::kAuthenticationFailed},
        {*sealed + "\n", key, OVSimpleDataCipher::kMalformed},
        {"not base64!", key, OVSimpleDataCipher::kMalformed},
        {Base64::encode("short"), key, OVSimpleDataCipher::kMalformed},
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
    // All threads use one cipher with a key text that has no key yet, so they compete to make it.
    // If two keys came about, values sealed under the one not stored could not be opened below.
    auto cipher = freshCipher();
    const auto& key = keyText();
    std::array<std::string, 8> sealed;
    std::vector<std::thread> threads;
    // Each thread writes only its own element of a fixed array, so no lock is needed. The index is
    // captured by value because the loop goes on changing it.
    for (size_t i = 0; i < sealed.size(); ++i)
        threads.emplace_back([&, i] { sealed[i] = cipher->encryptString("secret-" + std::to_string(i), key).value_or(""); });
    for (auto& thread : threads)
        thread.join();
    // A failed seal leaves empty text, which does not open and so shows up here as a mismatch.
    auto reader = freshCipher();
    for (size_t i = 0; i < sealed.size(); ++i)
        EXPECT_EQ(reader->decryptString(sealed[i], key), "secret-" + std::to_string(i));
}

TEST_P(SimpleDataCipherTest, ValueSealedInOneProcessOpensInAnother)
{
    const auto& key = keyText();
    // Two children make the key at the same moment: the lock lets only one key exist, so both values open.
    Child a = spawnChild("seal", "token-from-a", key);
    // The second child starts before the first is waited for; collecting in between would remove
    // the overlap this test is about.
    Child b = spawnChild("seal", "token-from-b", key);
    ASSERT_TRUE(a.process->started());
    ASSERT_TRUE(b.process->started());
    std::string sealedA = collect(a), sealedB = collect(b);
    // This cipher has made no key itself, so it must find the one the children stored.
    auto parent = freshCipher();
    EXPECT_EQ(parent->decryptString(sealedA, key), "token-from-a");
    EXPECT_EQ(parent->decryptString(sealedB, key), "token-from-b");

    // And the other way: sealed here, opened by a child.
    auto sealed = parent->encryptString("proxy-password", key);
    ASSERT_TRUE(sealed);
    Child c = spawnChild("open", *sealed, key);
    ASSERT_TRUE(c.process->started());
    EXPECT_EQ(collect(c), "proxy-password");
}

// The child side of the test above; does nothing unless started by it.
TEST(SimpleDataCipherChild, Run)
{
    // In an ordinary run the variable is absent and the test skips. spawnChild() sets all the
    // variables together, so only this one is checked before the others are used.
    const char* mode = std::getenv("ORVANE_CIPHER_CHILD_MODE");
    if (!mode)
        GTEST_SKIP() << "runs only as a child of ValueSealedInOneProcessOpensInAnother";
    std::filesystem::path folder = std::getenv("ORVANE_CIPHER_CHILD_FOLDER");
    // The child must use the same kind of keychain and the same folder as its parent, or it would
    // look for the key in another place.
    std::shared_ptr<KeychainBackend> keychain;
    if (std::string(std::getenv("ORVANE_CIPHER_CHILD_BACKEND")) == "file")
        keychain = std::make_shared<FileKeychain>(folder / "Keychain");
    else
        keychain = std::make_shared<SecretServiceKeychain>();
    OVSimpleDataCipher cipher(keychain, folder);
    std::string text = std::getenv("ORVANE_CIPHER_CHILD_TEXT"), key = std::getenv("ORVANE_CIPHER_CHILD_KEY");
    // A failed open is written as a marker, since an empty answer could also be an empty text that
    // opened correctly. A failed seal may be empty because a sealed text never is.
    std::string answer = std::string(mode) == "seal" ? cipher.encryptString(text, key).value_or("")
                                                     : cipher.decryptString(text, key).value_or("<none>");
    // The temporary stream is closed at the end of the statement, so the whole answer is on file
    // before the process exits.
    std::ofstream(std::getenv("ORVANE_CIPHER_CHILD_ANSWER"), std::ios::binary) << answer;
}

TEST(SimpleDataCipher, DamagedKeyItemIsAnErrorNotANewKey)
{
    TemporaryFolder folder;
    auto keychain = std::make_shared<FileKeychain>(folder.path() / "Keychain");
    std::string key = "drive-uuid-and-secret";
    // Plants an unusable item under the very service and account the cipher will look up for this
    // key text.
    ASSERT_TRUE(keychain->store(OVSimpleDataCipher::kKeychainService, OVSimpleDataCipher::accountForKeyText(key), "short"));
    OVSimpleDataCipher cipher(keychain, folder.path());
    // Making a new key here would look like success, but everything sealed under the earlier key
    // could then never be opened.
    auto sealed = cipher.seal("x", key);
    ASSERT_FALSE(sealed);
    EXPECT_EQ(sealed.error().code, OVSimpleDataCipher::kKeychainFailure);
    // The damaged item must also stay as it was, so the failed seal has not written to the
    // keychain.
    EXPECT_EQ(*keychain->load(OVSimpleDataCipher::kKeychainService, OVSimpleDataCipher::accountForKeyText(key)), "short");
}

