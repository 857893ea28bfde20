#include "update/update_check_win.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "build_settings.h"
#include "install/layout_names.h"
#include "install/layout_win.h"
#include "support/command_runner_win.h"
#include "support/handles_win.h"
#include "support/os_error_win.h"
#include "support/running_exe_win.h"
#include "support/text_win.h"
#include "update/curl_command.h"
#include "update/curl_fetch_win.h"
#include "update/download_name.h"
#include "update/file_digest_win.h"
#include "update/installer_signature_win.h"
#include "update/manifest.h"
#include "update/signing_keys.h"

namespace vl {

namespace fs = std::filesystem;

namespace {

// A manifest is a few hundred bytes; an installer several megabytes. Anything far larger is
// refused before it can fill the memory or the disk.
constexpr std::size_t max_manifest_bytes = 64 * 1024;
// 256 shifted left by 20 bits is 268,435,456 bytes, or 256 MiB.
constexpr std::size_t max_installer_bytes = std::size_t{256} << 20;

fs::path running_program_file() {
    if (auto exe = running_exe_path()) return *exe;
    return install_dir() / widen(layout::self_copy_name);
}

// Past its size limit the manifest was sent, so the server was reached: the failure says what
// was wrong with the answer instead.
Error manifest_fetch_error(const Error& error) {
    const std::string limit = size_limit_cause(max_manifest_bytes);
    if (!error.causes.empty() && error.causes.back() == limit)
        return Error("sürüm bilgisi çok büyük", {limit});
    return error;
}

Result<UpdateReport> run_check(std::string_view origin) {
    const fs::path program = running_program_file();
    const auto body =
        curl_fetch({"--max-time", "15", manifest_address(origin)}, max_manifest_bytes);
    if (!body) return fail(manifest_fetch_error(body.error()));
    const auto release = read_manifest(*body);
    if (!release) return fail(release.error());
    const auto running = file_sha256_text(program);
    if (!running) return fail(running.error());
    return compare_with_running(*release, *running);
}

bool is_existing_folder(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates the folder and any missing parents; the system error code, or 0.
DWORD create_folder_tree(const fs::path& folder) {
    // Recursion climbs until it meets a folder that exists, then creates the missing ones on the
    // way back. A root is its own parent, which is why the parent is compared with the folder
    // before climbing.
    if (is_existing_folder(folder)) return ERROR_SUCCESS;
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder) {
        if (const DWORD code = create_folder_tree(parent); code != ERROR_SUCCESS) return code;
    }
    if (CreateDirectoryW(folder.c_str(), nullptr)) return ERROR_SUCCESS;
    const DWORD code = GetLastError();
    // Another process may create the folder between the check above and the call. That counts as
    // success, but a plain file of the same name keeps the error.
    return code == ERROR_ALREADY_EXISTS && is_existing_folder(folder) ? ERROR_SUCCESS : code;
}

// Deletes every entry as a file; folders and files in use stay, nothing is reported.
void clear_earlier_downloads(const fs::path& folder) {
    WIN32_FIND_DATAW entry;
    UniqueFind search(FindFirstFileW((folder / L"*").c_str(), &entry));
    if (!search) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        DeleteFileW((folder / name).c_str());
    } while (FindNextFileW(search.get(), &entry));
}

// A download is deleted on every way out but its hand-over, whichever check it failed: a
// partial body, one past the size limit, other bytes than announced, another signer.
class DownloadInProgress {
public:
    explicit DownloadInProgress(fs::path file) : file_(std::move(file)) {}
    ~DownloadInProgress() {
        if (!kept_) DeleteFileW(file_.c_str());
    }
    DownloadInProgress(const DownloadInProgress&) = delete;
    DownloadInProgress& operator=(const DownloadInProgress&) = delete;
    void keep() { kept_ = true; }

private:
    fs::path file_;
    bool kept_ = false;
};

// The keys a downloaded installer may be signed with: the running program's own signer's and
// the build's next keys; nullopt for an unsigned (developer) build, which checks no signature.
Result<std::optional<std::vector<std::string>>> required_signing_keys() {
    const auto signer = program_signer(running_program_file());
    if (!signer) return fail(signer.error());
    if (!*signer) return std::nullopt;
    return accepted_signing_keys((*signer)->key_sha256, build::next_signing_keys);
}

// The open download verified: its size, its digest, and its signer when one is required.
Status verify_download(HANDLE file, const fs::path& local, const UpdateRelease& release,
                       const std::optional<std::vector<std::string>>& signing_keys) {
    // curl may have finished a body sent in chunks before the size watch saw it pass the limit.
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) &&
        static_cast<std::uint64_t>(size.QuadPart) > max_installer_bytes) {
        return fail(size_limit_error(max_installer_bytes));
    }
    const auto digest = handle_sha256_text(file, local);
    if (!digest) return fail(digest.error());
    if (*digest != release.sha256) {
        return fail("indirilen dosya doğrulanamadı (karma eşleşmedi); tekrar deneyin");
    }
    if (signing_keys) return check_signed_by(file, local, *signing_keys);
    return {};
}

update_report::DownloadFinished run_download(const UpdateRelease& release,
                                             std::string_view origin) {
    const auto failed = [](const Error& error) {
        return update_report::DownloadFinished{std::unexpected(error.line())};
    };
    const fs::path folder = update_dir();
    if (const DWORD code = create_folder_tree(folder); code != ERROR_SUCCESS) {
        return failed(os_error("güncelleme klasörü oluşturulamadı", code));
    }
    clear_earlier_downloads(folder);
    const auto signing_keys = required_signing_keys();
    if (!signing_keys) return failed(signing_keys.error());

    const std::string name =
        local_installer_name(release.version, unix_milliseconds(std::chrono::system_clock::now()));
    const fs::path local = folder / widen(name);
    const std::string local_text = display_text(local);
    DownloadInProgress download(local);  // outlives the handle below, so it can delete
    const auto fetched =
        curl_fetch({"--max-time", "600", "-o", local_text, download_address(origin, release.file)},
                   max_installer_bytes, local);
    if (!fetched) return failed(fetched.error());

    // From here to the start of the child the file stays open and unchangeable.
    auto file = open_unchangeable(local);
    if (!file) return failed(file.error());
    if (const Status verified = verify_download(file->get(), local, release, *signing_keys);
        !verified) {
        return failed(verified.error());
    }
    download.keep();
    return {local_text, std::make_shared<UniqueFile>(std::move(*file))};
}

// The order matters: whoever is woken by notify must already find the value in the slot. An empty
// notify is allowed and skipped.
void report(UpdateReportSlot& slot, const UpdateNotify& notify, UpdateReport value) {
    slot.store(std::move(value));
    if (notify) notify();
}

void start_worker(UpdateReportSlot& slot, UpdateNotify notify, std::function<UpdateReport()> body,
                  UpdateReport if_not_started) {
    try {
        // notify is copied, not moved, because the handler below still needs it when the thread
        // cannot be created. In that case the report is made on the calling thread.
        std::thread([&slot, notify, body = std::move(body)] {
            report(slot, notify, body());
        }).detach();
    } catch (const std::system_error&) {
        report(slot, notify, std::move(if_not_started));
    }
}

const char* const worker_not_started = "iş parçacığı başlatılamadı";

}  // namespace

// Turns an error into a CheckFailed report, so callers deal with one variant and not with a
// separate error path.
UpdateReport check_for_update(std::string_view origin) {
    auto outcome = run_check(origin);
    if (!outcome) return update_report::CheckFailed{outcome.error().line()};
    return std::move(*outcome);
}

update_report::DownloadFinished download_update(const UpdateRelease& release,
                                                std::string_view origin) {
    return run_download(release, origin);
}

void start_update_check_worker(UpdateReportSlot& slot, UpdateNotify notify,
                               std::string_view origin) {
    // The origin is copied into a string owned by the worker, since the viewed text may be gone
    // before the detached thread reads it.
    start_worker(
        slot, std::move(notify),
        [origin = std::string(origin)] { return check_for_update(origin); },
        update_report::CheckFailed{worker_not_started});
}

void start_update_download_worker(UpdateReportSlot& slot, UpdateNotify notify,
                                  UpdateRelease release, std::string_view origin) {
    // The worker owns both the release and the origin, so the caller may drop its own copies as
    // soon as this returns.
    start_worker(
        slot, std::move(notify),
        [release = std::move(release), origin = std::string(origin)] {
            return UpdateReport(download_update(release, origin));
        },
        update_report::DownloadFinished{std::unexpected(std::string(worker_not_started))});
}

// Expects the path from a successful DownloadFinished. Nothing is verified again here, so the
// earlier checks apply only while the report's hold keeps the file unchanged.
Status start_downloaded_installer(const std::string& path) {
    return start_detached(path, {"--guncelle"}, false);
}

}  // namespace vl
