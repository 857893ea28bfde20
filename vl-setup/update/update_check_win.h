#pragma once
// The update check and the download of an offered release, each on a worker of its own. The
// origin is the product's web origin; tests pass a loopback one instead.
#include <functional>
#include <string>
#include <string_view>

#include "build_settings.h"
#include "support/error.h"
#include "support/result_slot.h"
#include "update/update_report.h"

namespace vl {

using UpdateReportSlot = ResultSlot<UpdateReport>;

// Fetches the manifest and compares its digest with the running program's:
// Available, UpToDate or CheckFailed.
UpdateReport check_for_update(std::string_view origin = build::web_origin);

// Downloads the release into update_dir and verifies it through one handle that shares it for
// reading only: its digest, and, when the running program is signed, that the same certificate
// holder signed it. DownloadFinished with the verified file's path and that handle as its hold,
// or with the failure text.
update_report::DownloadFinished download_update(const UpdateRelease& release,
                                                std::string_view origin = build::web_origin);

// Called after each report is stored, on the worker's thread.
using UpdateNotify = std::function<void()>;

// Each runs its body on a detached worker, stores the report in the slot (which must outlive
// the worker) and then calls notify(). A worker that cannot be started reports a failure at
// once, so the button does not stay disabled.
void start_update_check_worker(UpdateReportSlot& slot, UpdateNotify notify,
                               std::string_view origin = build::web_origin);
void start_update_download_worker(UpdateReportSlot& slot, UpdateNotify notify,
                                  UpdateRelease release,
                                  std::string_view origin = build::web_origin);

// The hand-off: the verified installer started with "--guncelle", not hidden, not awaited. The
// caller keeps the download's hold until this returns.
Status start_downloaded_installer(const std::string& path);

}  // namespace vl
