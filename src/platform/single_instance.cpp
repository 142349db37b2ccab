#include "platform/single_instance.h"

#include <QDir>
#include <QLockFile>

#include "platform/desktop_platform.h"

SingleInstance::SingleInstance(const std::string& folder) {
    const QString dir = QString::fromStdString(folder);
    QDir().mkpath(dir);
    lock_ = std::make_unique<QLockFile>(dir + "/OrvantelleLet.lock");
    // A lock left by a crashed copy is stale as soon as its process is gone.
    lock_->setStaleLockTime(0);
    first_ = lock_->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

// The lock lives beside the design state and the temporary files, so copies
// that cannot see each other's lock never share those either.
std::string SingleInstance::DefaultFolder() { return PrivateTempFolder(); }
