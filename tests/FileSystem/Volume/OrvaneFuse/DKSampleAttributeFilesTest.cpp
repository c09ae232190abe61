// The sample files of the file types whose attributes stand in for those of files not downloaded yet:
// which path finds which sample, what a sample carries, and how the samples are written into their folder.
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "FileSystem/Volume/OrvaneFuse/DKSampleAttributeFiles.h"
#include "Platform/FileSystem/ExtendedAttributes.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(folder, code))
        names.insert(entry.path().filename().string());
    return names;
}

// The user attributes of a file (a system may add others of its own).
std::vector<std::string> userAttributesOf(const fs::path& path)
{
    auto names = ExtendedAttributes::names(path.string());
    std::vector<std::string> user;
    for (const auto& name : names.value_or(std::vector<std::string>{}))
        if (name.starts_with("user."))
            user.push_back(name);
    return user;
}

mode_t modeOf(const fs::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

std::string contentsOf(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace

// The sample of a path's type, as the cloud file system looks it up (the path's extension), and the
// attribute it carries.
TEST(DKSampleAttributeFilesTest, EachTableTypeFindsItsSampleByTheExactExtension)
{
    struct Case {
        const char* path;
        std::optional<std::string> sample;  // file name in the samples folder; none: no sample
        std::string mimeType;
    };
    const Case cases[] = {
        {"/Docs/art.psd", "check.psd", "image/vnd.adobe.photoshop"},
        {"/Docs/logo.ai", "check.ai", "application/illustrator"},
        {"/Docs/layout.indd", "check.indd", "application/x-adobe-indesign"},
        {"/Docs/letter.docx", "checkWord.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"/Docs/plan.dwg", "checkdwg.dwg", "image/vnd.dwg"},
        {"/Docs/all.zip", "checkzip.zip", "application/zip"},
        {"/Docs/backup.tar.zip", "checkzip.zip", "application/zip"},  // the last extension counts
        {"/Docs/v1.2/art.psd", "check.psd", "image/vnd.adobe.photoshop"},
        // The extension is compared exactly.
        {"/Docs/ART.PSD", std::nullopt, ""},
        {"/Docs/art.Psd", std::nullopt, ""},
        {"/Docs/letter.doc", std::nullopt, ""},
        {"/Docs/art.psd.txt", std::nullopt, ""},
        {"/Docs/art.psd ", std::nullopt, ""},
        // No extension: none at all, an empty one, or a dot file's name.
        {"/Docs/psd", std::nullopt, ""},
        {"/Docs/art.", std::nullopt, ""},
        {"/Docs/.psd", std::nullopt, ""},
        {"/Docs/.zip", std::nullopt, ""},
        {"/Docs.psd/readme", std::nullopt, ""},
    };
    TemporaryFolder temporary("orvane-samples");
    DKSampleAttributeFiles samples(temporary / "Samples");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto sample = samples.sampleFileForExtension(CloudPath::pathExtension(c.path));
        ASSERT_EQ(sample.has_value(), c.sample.has_value());
        if (!sample)
            continue;
        EXPECT_EQ(*sample, temporary / "Samples" / *c.sample);
        EXPECT_EQ(userAttributesOf(*sample), std::vector<std::string>{"user.mime_type"});
        EXPECT_EQ(*ExtendedAttributes::value(sample->string(), "user.mime_type"), c.mimeType);
        EXPECT_FALSE(contentsOf(*sample).empty());
    }
    EXPECT_EQ(DKSampleAttributeFiles::resourceNameForExtension("indd"), "check");
    EXPECT_EQ(DKSampleAttributeFiles::resourceNameForExtension("docx"), "checkWord");
    EXPECT_EQ(DKSampleAttributeFiles::resourceNameForExtension(""), std::nullopt);
    // A resource name of another type is no sample.
    EXPECT_EQ(samples.pathForResource("checkzip", "psd"), std::nullopt);
    EXPECT_EQ(samples.pathForResource("check", "docx"), std::nullopt);
}

TEST(DKSampleAttributeFilesTest, SamplesAreWrittenPrivatelyWholeAndAfreshInEachProcess)
{
    TemporaryFolder temporary("orvane-samples");
    const auto folder = temporary / "data/Samples";
    // A sample an older version left, without the attribute: the first use in a process writes it anew.
    fs::create_directories(folder);
    { std::ofstream(folder / "check.psd") << "old"; }
    {
        DKSampleAttributeFiles samples(folder);
        auto psd = samples.sampleFileForExtension("psd");
        ASSERT_TRUE(psd);
        EXPECT_EQ(contentsOf(*psd).substr(0, 4), "8BPS");
        EXPECT_EQ(*ExtendedAttributes::value(psd->string(), "user.mime_type"), "image/vnd.adobe.photoshop");
        EXPECT_EQ(modeOf(*psd), 0600u);
        ASSERT_TRUE(samples.sampleFileForExtension("zip"));
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{"check.psd", "checkzip.zip"})) << "no temporary file stays";
    }
    // A folder made by the first sample is the user's alone; a sample removed with it is written again.
    fs::remove_all(temporary / "data");
    DKSampleAttributeFiles samples(folder);
    ASSERT_TRUE(samples.sampleFileForExtension("dwg"));
    EXPECT_EQ(modeOf(folder), 0700u);
    fs::remove_all(folder);
    auto dwg = samples.sampleFileForExtension("dwg");
    ASSERT_TRUE(dwg);
    EXPECT_EQ(*ExtendedAttributes::value(dwg->string(), "user.mime_type"), "image/vnd.dwg");
    EXPECT_EQ(contentsOf(*dwg), "AC1032");
}

TEST(DKSampleAttributeFilesTest, ASampleThatCannotBeWrittenIsNoneAndLoggedOnce)
{
    TemporaryFolder temporary("orvane-samples");
    { std::ofstream(temporary / "file") << "a file, no folder"; }
    auto log = std::make_shared<RecordingLogBackend>();
    DKLogger::sharedInstance()->addBackend(log);
    DKSampleAttributeFiles samples(temporary / "file/Samples");
    EXPECT_EQ(samples.sampleFileForExtension("psd"), std::nullopt);
    EXPECT_EQ(samples.sampleFileForExtension("psd"), std::nullopt);
    DKLogger::sharedInstance()->flush();
    int logged = 0;
    for (const auto& record : log->records())
        if (record.message == "Writing sample attribute file failed") {
            ++logged;
            EXPECT_EQ(record.params.value("path", ""), (temporary / "file/Samples/check.psd").string());
        }
    EXPECT_EQ(logged, 1);
}
