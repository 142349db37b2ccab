#pragma once
// One running copy per user: a lock file that the system releases when the
// process ends, however it ends (a stale lock of a dead process is taken over).
#include <memory>
#include <string>

class QLockFile;

class SingleInstance {
public:
    // Tries to take the lock file "OrvantelleLet.lock" in folder (created when missing).
    explicit SingleInstance(const std::string& folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another running copy holds the lock.
    bool IsFirst() const { return first_; }

    // The per-user folder for the lock: the private folder that also holds the
    // design state and the temporary files (PrivateTempFolder).
    static std::string DefaultFolder();

private:
    std::unique_ptr<QLockFile> lock_;
    bool first_ = false;
};
