#include "app/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

namespace app {

FolderInstanceLock::FolderInstanceLock(const QString& folder)
    : lock_(std::make_unique<QLockFile>(QDir(folder).absoluteFilePath(INSTANCE_LOCK_FILE))) {
    // Never stale by age: only a lock whose process is gone is taken over
    // (QLockFile checks the process id it holds).
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        outcome_ = Outcome::Acquired;
        return;
    }
    // A lock that names this very process was left by an earlier one that had
    // the same id: Wine hands out the same process ids again in a new session,
    // so a killed instance's lock would otherwise block every later start.
    qint64 holder_pid = 0;
    if (lock_->error() == QLockFile::LockFailedError &&
        lock_->getLockInfo(&holder_pid, nullptr, nullptr) &&
        holder_pid == QCoreApplication::applicationPid() && lock_->removeStaleLockFile() &&
        lock_->tryLock(0)) {
        outcome_ = Outcome::Acquired;
        return;
    }
    outcome_ = lock_->error() == QLockFile::LockFailedError ? Outcome::HeldElsewhere
                                                            : Outcome::Unavailable;
}

FolderInstanceLock::~FolderInstanceLock() = default;

QString second_instance_message() {
    return QStringLiteral(
        "本文件夹中的程序已在运行，请使用已打开的窗口。\n"
        "同一文件夹同时运行两个实例会互相覆盖设置并重复按键。");
}

}  // namespace app
