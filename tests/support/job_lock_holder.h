#pragma once
// Another process in the way of the machine job lock (tests/fixtures/job_lock_holder.cpp): a
// squatter on the old mutex name or a job that holds the lock. In place once in_place() says
// so; ended by its own id when it goes.
#include <windows.h>

#include "support/win_test_support.h"

namespace vltest {

class LockHolder {
public:
    // mode: "squat-held", "squat-empty-acl" or "job".
    explicit LockHolder(const wchar_t* mode)
        : ready_(dir_ / L"ready"),
          process_(quoted(fixture_exe(L"job_lock_holder.exe")) + L" " + mode + L" " +
                   quoted(ready_)) {}
    // Whether it got there; when not, it said why on its standard error and ended.
    bool in_place() const {
        return wait_until([&] { return fs::exists(ready_) || !process_.running(); }) &&
               fs::exists(ready_);
    }
    // Ends it as a crash or a kill would, without letting anything go first.
    void kill() {
        TerminateProcess(process_.handle(), 99);
        WaitForSingleObject(process_.handle(), 10000);
    }

private:
    TempDir dir_;
    fs::path ready_;
    Child process_;
};

}  // namespace vltest
