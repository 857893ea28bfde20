#pragma once
// The command runner's side of a child's pipes: the input written whole and closed, each
// output read to its end on a thread of its own, so that both drain at the same time.
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "support/handles_win.h"

namespace vl::runner {

// All of the bytes, then the handle is closed. A write that takes nothing is an error too,
// or the loop would never end.
DWORD write_all_and_close(UniqueHandleValue& handle, std::string_view bytes);

struct Drained {
    std::string bytes;
    DWORD error = 0;
    bool over_limit = false;
};

// Reads until the child's end is closed (ERROR_BROKEN_PIPE or a read of nothing), or until
// the read is cancelled because the child has ended (ERROR_OPERATION_ABORTED). Past the limit
// nothing more is kept, but the pipe is still drained, so that the child is never left blocked
// on a full pipe.
Drained read_to_end(HANDLE handle, std::size_t limit);

// Once the child has ended, its output is already in the pipe; only a process that it started
// and that inherited the pipe can hold the end back. That one is not waited for beyond this.
constexpr DWORD read_wait_after_exit_ms = 2000;

// One pipe read to its end on a thread of its own, made with CreateThread so that a read still
// waiting can be cancelled (CancelSynchronousIo needs the thread's handle).
class PipeReader {
public:
    PipeReader(HANDLE pipe, std::size_t limit) : pipe_(pipe), limit_(limit) {}
    ~PipeReader() { stop(0); }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    DWORD start() {
        thread_.reset(CreateThread(nullptr, 0, &PipeReader::run, this, 0, nullptr));
        return thread_ ? 0 : GetLastError();
    }
    // Waits up to wait_ms for the end of the stream, then cancels the read that still waits.
    Drained stop(DWORD wait_ms) {
        if (!thread_) return std::move(drained_);
        if (WaitForSingleObject(thread_.get(), wait_ms) == WAIT_TIMEOUT) {
            // The thread may be between two reads when it is cancelled: cancel until it is done.
            do {
                CancelSynchronousIo(thread_.get());
            } while (WaitForSingleObject(thread_.get(), 50) == WAIT_TIMEOUT);
        }
        thread_.reset();
        return std::move(drained_);
    }

private:
    static DWORD WINAPI run(void* self) {
        auto* reader = static_cast<PipeReader*>(self);
        reader->drained_ = read_to_end(reader->pipe_, reader->limit_);
        return 0;
    }
    HANDLE pipe_;
    std::size_t limit_;
    UniqueHandleValue thread_;
    Drained drained_;
};

}  // namespace vl::runner
