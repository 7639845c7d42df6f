#include "app/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace app {

namespace {

// One attempt at the lock file `path`, into `lock`.
FolderInstanceLock::Outcome try_lock(std::unique_ptr<QLockFile>& lock, const QString& path) {
    using Outcome = FolderInstanceLock::Outcome;
    lock = std::make_unique<QLockFile>(path);
    // Never stale by age: only a lock whose process is gone is taken over
    // (QLockFile checks the process id it holds).
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) return Outcome::Acquired;
    // A lock that names this very process was left by an earlier one that had
    // the same id: Wine hands out the same process ids again in a new session,
    // so a killed instance's lock would otherwise block every later start.
    qint64 holder_pid = 0;
    if (lock->error() == QLockFile::LockFailedError &&
        lock->getLockInfo(&holder_pid, nullptr, nullptr) &&
        holder_pid == QCoreApplication::applicationPid() && lock->removeStaleLockFile() &&
        lock->tryLock(0)) {
        return Outcome::Acquired;
    }
    return lock->error() == QLockFile::LockFailedError ? Outcome::HeldElsewhere
                                                       : Outcome::Unavailable;
}

}  // namespace

FolderInstanceLock::FolderInstanceLock(const QString& folder) {
    outcome_ = try_lock(lock_, QDir(folder).absoluteFilePath(INSTANCE_LOCK_FILE));
    if (outcome_ != Outcome::Unavailable) return;
    outcome_ = try_lock(lock_, instance_lock_fallback_path(folder));
}

QString instance_lock_fallback_path(const QString& folder) {
    // The same folder by any spelling: resolved links, no "..", one case
    // where the file system has one.
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    const QByteArray digest =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir::temp().absoluteFilePath(
        QStringLiteral("meterlock-%1.lock").arg(QString::fromLatin1(digest)));
}

QString instance_lock_unavailable_message() {
    return QStringLiteral(
        "无法创建实例锁：本文件夹和系统临时文件夹都无法写入锁文件，"
        "无法确认是否已有另一个实例在运行。\n"
        "请关闭其他 meterlock 窗口，或把程序放到可以写入的文件夹后再打开。");
}

FolderInstanceLock::~FolderInstanceLock() = default;

QString second_instance_message() {
    return QStringLiteral(
        "本文件夹中的程序已在运行，请使用已打开的窗口。\n"
        "同一文件夹同时运行两个实例会互相覆盖设置并重复按键。");
}

}  // namespace app
