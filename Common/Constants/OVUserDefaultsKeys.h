// Keys in the standard user defaults, except crashReportConfigurationKey, which lives in the app-group
// user defaults that every process shares.
#pragma once

// Name table; no state.
class OVUserDefaultsKeys {
public:
    // The installation's client id.
    static constexpr const char* clientId = "ClientId";
    // The locale setting.
    static constexpr const char* locale = "AppleLocale";
    // Time of the last crash report sent.
    static constexpr const char* crashReportLastSentCrashKey = "CrashReportLastSentCrash";
    // Time of the last log report sent.
    static constexpr const char* crashReportLastSentLogKey = "CrashReportLastSentLog";
    // Crash-report sample rate (declared; not read by the crash-report code).
    static constexpr const char* crashReportSampleRateKey = "CrashReportSampleRate";
    // The crash-report configuration the application writes and the other processes read (app group).
    static constexpr const char* crashReportConfigurationKey = "crashReportConfiguration";
};
