#pragma once
// What the update check and the download produce: the release a manifest offers, and the
// reports the update workers hand back.
#include <expected>
#include <memory>
#include <string>
#include <variant>

namespace vl {

// The release a manifest offers, copied to the download worker as it stands.
struct UpdateRelease {
    std::string version;  // the manifest's label, unchanged (may be empty)
    std::string sha256;   // 64 lower-case hexadecimal digits
    std::string file;     // the installer's name under the download area
    bool operator==(const UpdateRelease&) const = default;
};

// What the check worker and the download worker put into the update report slot.
namespace update_report {
struct Available {  // the manifest names a release other than the running program
    UpdateRelease release;
    bool operator==(const Available&) const = default;
};
struct UpToDate {  // the running program is the published release
    bool operator==(const UpToDate&) const = default;
};
struct CheckFailed {  // the failure's one-line text (message, then ": " and each cause)
    std::string text;
    bool operator==(const CheckFailed&) const = default;
};
struct DownloadFinished {  // the verified installer's local path (UTF-8), or the failure's text
    std::expected<std::string, std::string> outcome;
    // Keeps the verified file open, so that nobody can change, rename or delete it, until the
    // report is dropped: the hand-off starts it while the report is still held.
    std::shared_ptr<const void> hold = nullptr;
    bool operator==(const DownloadFinished&) const = default;
};
}  // namespace update_report

using UpdateReport = std::variant<update_report::Available, update_report::UpToDate,
                                  update_report::CheckFailed, update_report::DownloadFinished>;

}  // namespace vl
