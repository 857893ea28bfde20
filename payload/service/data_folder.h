#pragma once
// The host data folder (%ProgramData%\Velmoranth) and the files the service keeps in it.
#include <cstdint>
#include <optional>
#include <string>

#include "service/failure.h"
#include "service/host_state.h"

namespace vlhost {

// The folder is under ProgramData as the system's known folder names it, in the service and
// in every subcommand alike; no environment variable moves it.
std::wstring host_data_dir();
std::wstring host_data_file(const wchar_t* name);

// Creates the folder with the access list of access_rules.h, or puts that list on a folder
// that exists already.
Done prepare_host_data_dir();

// Milliseconds since 1970-01-01T00:00:00Z.
std::int64_t now_unix_ms();

// Serialises readers and writers of secrets.bin across processes for as long as it lives.
class StateLock {
public:
    static Outcome<StateLock> acquire();
    StateLock(StateLock&& other) noexcept;
    StateLock& operator=(StateLock&&) = delete;
    StateLock(const StateLock&) = delete;
    ~StateLock();

private:
    explicit StateLock(void* handle) : handle_(handle) {}
    void* handle_;
};

struct StoredState {
    enum class Kind { Missing, Present, Damaged } kind = Kind::Missing;
    HostState state;  // when Present
};
// Missing before the first setup; Damaged when the file is there but does not decode. Only a
// failure to read the file is an error.
Outcome<StoredState> load_host_state(const StateLock&);
// Writes a temporary file next to secrets.bin and moves it over the old one, so a reader never
// sees half a file and a failed write leaves the old one whole.
Done save_host_state(const StateLock&, const HostState& state);

}  // namespace vlhost
