#pragma once
// What the update check and download workers hand to the window through UpdateReportSlot.
#include <optional>
#include <string>
#include <variant>

#include "app/result_slot.h"

namespace vl {

// A release named by the manifest: its label, its digest (64 lower-case hex digits) and the
// installer's file name under the download area.
struct Release {
    std::string version;
    std::string sha256;
    std::string file;
    bool operator==(const Release&) const = default;
};

namespace update_report {
// The manifest names a release other than the running program.
struct Available {
    Release release;
    bool operator==(const Available&) const = default;
};
// The running program is the published release.
struct UpToDate {
    bool operator==(const UpToDate&) const = default;
};
// The check failed; the text is the failure's one line (message, then ": " and each cause).
struct CheckFailed {
    std::string text;
    bool operator==(const CheckFailed&) const = default;
};
// The download ended: the verified installer's full path (UTF-8), or the failure's one line.
struct DownloadFinished {
    std::string installer;               // set on success
    std::optional<std::string> failure;  // present exactly when the download failed
    bool operator==(const DownloadFinished&) const = default;
};
}  // namespace update_report

using UpdateReport = std::variant<update_report::Available, update_report::UpToDate,
                                  update_report::CheckFailed, update_report::DownloadFinished>;

using UpdateReportSlot = ResultSlot<UpdateReport>;

}  // namespace vl
