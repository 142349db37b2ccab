#include "platform/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <unistd.h>

SingleInstance::SingleInstance(const std::string& folder) {
    const QString dir = QString::fromStdString(folder);
    QDir().mkpath(dir);
    lock_ = std::make_unique<QLockFile>(dir + "/OrvantelleLet.lock");
    // A lock left by a crashed copy is stale as soon as its process is gone.
    lock_->setStaleLockTime(0);
    first_ = lock_->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

std::string SingleInstance::DefaultFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath() + "/OrvantelleLet-" + QString::number(getuid());
    return dir.toStdString();
}
