#pragma once
// The release manifest published under the download area, and the addresses built from the
// web origin.
#include <string>
#include <string_view>

#include "support/error.h"
#include "update/update_report.h"

namespace vl {

// origin + "/indir"
std::string download_base(std::string_view origin);
// origin + "/indir/version.json"
std::string manifest_address(std::string_view origin);
// origin + "/indir/" + file
std::string download_address(std::string_view origin, std::string_view file);

// Reads the manifest body as curl delivered it: lossy UTF-8, any leading byte-order marks
// dropped, one JSON object and then only white space. The members are checked in a fixed
// order so that the first problem found is always the same one.
Result<UpdateRelease> read_manifest(std::string_view body);

// 64 characters, each 0-9 or a-f.
bool is_digest_text(std::string_view text);
// Not empty, only ASCII letters, digits, "-", "." and "_", and no "..".
bool is_release_file_name(std::string_view text);

// Equal digests: the running program is the release; anything else offers the release.
UpdateReport compare_with_running(const UpdateRelease& release, std::string_view running_digest);

}  // namespace vl
