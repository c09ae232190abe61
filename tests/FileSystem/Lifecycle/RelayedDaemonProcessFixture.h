// The daemon program reaching the fake cloud over TLS through a relay that can stop as a stopped service
// does (the connection held, nothing answered) and resume. TearDown resumes the relay before the daemon
// is stopped, so its shutdown is not held by the relay.
#pragma once

#include <memory>
#include <string>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/StoppableRelay.h"

namespace daemonprocess {

class RelayedDaemonProcessFixture : public DaemonProcessFixture {
protected:
    RelayedDaemonProcessFixture() { m_cloudOverTLS = true; }
    void SetUp() override
    {
        DaemonProcessFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_relay = StoppableRelay::start(m_cloud->port());
        ASSERT_TRUE(m_relay);
        auto details = FakeApplicationIPC::driveDetails(kDriveId, kDriveName, m_base / "Orvane",
                                                        "https://127.0.0.1:" + std::to_string(m_relay->port()));
        details["token"]["accessToken"] = m_token;
        m_application->setDriveDetails(details);
    }
    void TearDown() override
    {
        if (m_relay)
            m_relay->resume();
        DaemonProcessFixture::TearDown();
        m_relay.reset();
    }

    std::unique_ptr<StoppableRelay> m_relay;
};

}  // namespace daemonprocess
