// The cloud file system as the daemon builds it: the first open of a file closed for a while asks the cloud
// for the file's version, each request waiting long enough for a late answer to show, and the log recorded
// so that a test can tell an answer that came after its open went on.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/RecordingLogBackend.h"

#include "Common/Logger/DKLogger.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuse.h"

// Over any fixture of the cloud file system (CloudFSFixture or one derived from it).
template <typename Fixture>
class VersionCheckFixture : public Fixture {
protected:
    // What each request waits for the service: longer than an open waits for its version, so that an open
    // that waited that long would show.
    static constexpr auto kRequestTimeout = std::chrono::seconds(20);
    static_assert(OrvaneFuse::kVersionCheckWait < kRequestTimeout / 2);

    VersionCheckFixture() { this->m_checkVersionsOnOpen = true; }
    void SetUp() override
    {
        Fixture::SetUp();
        if (this->HasFatalFailure())
            return;
        this->m_readPath.readManager->setRequestTimeout(kRequestTimeout);
        DKLogger::sharedInstance()->addBackend(m_log);
    }
    // Whether the answer of the path's check came after its open went on and was taken or left.
    bool answeredLate(const std::string& path)
    {
        DKLogger::sharedInstance()->flush();
        for (const auto& record : m_log->records())
            if (record.message == "The cloud told the file's version after its open went on" && record.params.value("path", "") == path)
                return true;
        return false;
    }

    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
};
