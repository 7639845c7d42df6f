// One instance per working folder, with real lock files and real processes.
#include "app/single_instance.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QSysInfo>

#include <gtest/gtest.h>

#include "support/forked_call.h"
#include "support/scratch_directory.h"

namespace app {
namespace {

using Outcome = FolderInstanceLock::Outcome;
using test_support::ForkedCall;

QString folder_of(const test_support::ScratchDirectory& dir) {
    return QString::fromStdU16String(dir.path().u16string());
}

TEST(FolderInstanceLock, OneHolderPerFolderAndFreedAtItsEnd) {
    test_support::ScratchDirectory dir("instance");
    test_support::ScratchDirectory other("instance_other");
    {
        const FolderInstanceLock first(folder_of(dir));
        ASSERT_EQ(first.outcome(), Outcome::Acquired);
        EXPECT_EQ(FolderInstanceLock(folder_of(dir)).outcome(), Outcome::HeldElsewhere);
        // Another folder is another player's setup.
        EXPECT_EQ(FolderInstanceLock(folder_of(other)).outcome(), Outcome::Acquired);

        // Another process sees the lock too.
        ForkedCall second([&](const ForkedCall::Report&) {
            return FolderInstanceLock(folder_of(dir)).outcome() == Outcome::HeldElsewhere ? 0 : 1;
        });
        EXPECT_EQ(WEXITSTATUS(second.wait()), 0);
    }
    EXPECT_EQ(FolderInstanceLock(folder_of(dir)).outcome(), Outcome::Acquired);
}

TEST(FolderInstanceLock, ALockOfAKilledInstanceDoesNotBlock) {
    test_support::ScratchDirectory dir("instance_killed");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    ForkedCall killed([&](const ForkedCall::Report&) {
        const FolderInstanceLock lock(folder_of(dir));
        const char byte = lock.outcome() == Outcome::Acquired ? 'y' : 'n';
        ::write(ready[1], &byte, 1);
        ::pause();
        return 0;
    });
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(byte, 'y');
    EXPECT_EQ(FolderInstanceLock(folder_of(dir)).outcome(), Outcome::HeldElsewhere);
    killed.kill();
    killed.wait();
    ASSERT_TRUE(QDir(folder_of(dir)).exists(INSTANCE_LOCK_FILE));  // left behind by the kill
    EXPECT_EQ(FolderInstanceLock(folder_of(dir)).outcome(), Outcome::Acquired);
}

// Wine gives a new session's processes the ids of the last one: a lock left by
// a killed instance may name the process that now starts.
TEST(FolderInstanceLock, ALeftLockNamingThisProcessDoesNotBlock) {
    test_support::ScratchDirectory dir("instance_same_id");
    const QString path = QDir(folder_of(dir)).absoluteFilePath(INSTANCE_LOCK_FILE);
    QFile left(path);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    // Written as a live holder would be: this process's id, its program name
    // (which Qt compares with the running process's) and this host.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    left.write(QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
               QByteArray::fromStdString(program) + "\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    left.close();
    const FolderInstanceLock lock(folder_of(dir));
    EXPECT_EQ(lock.outcome(), Outcome::Acquired);
}

// A folder that takes no lock file (here one that is not there: a read-only
// folder would not stop root): the rule holds through the lock in the
// temporary folder, for this and another process, and for another spelling
// of the same folder.
TEST(FolderInstanceLock, AFolderThatTakesNoLockFileIsLockedInTheTemporaryFolder) {
    test_support::ScratchDirectory dir("instance_no_file");
    const QString folder = folder_of(dir) + QStringLiteral("/gone");
    const QString fallback = instance_lock_fallback_path(folder);
    {
        const FolderInstanceLock first(folder);
        ASSERT_EQ(first.outcome(), Outcome::Acquired);
        EXPECT_TRUE(QFile::exists(fallback));
        EXPECT_EQ(FolderInstanceLock(folder_of(dir) + QStringLiteral("/x/../gone")).outcome(),
                  Outcome::HeldElsewhere);
        ForkedCall second([&](const ForkedCall::Report&) {
            return FolderInstanceLock(folder).outcome() == Outcome::HeldElsewhere ? 0 : 1;
        });
        EXPECT_EQ(WEXITSTATUS(second.wait()), 0);
    }
    EXPECT_FALSE(QFile::exists(fallback));
    EXPECT_EQ(FolderInstanceLock(folder).outcome(), Outcome::Acquired);
}

// Neither lock can be made (the temporary folder takes no file either: a
// plain file stands where it should be): the outcome says so (the program
// then refuses to start, with the message), never "acquired".
TEST(FolderInstanceLock, NoLockAnywhereIsUnavailable) {
    test_support::ScratchDirectory dir("instance_no_lock");
    const QString not_a_folder = folder_of(dir) + QStringLiteral("/temp_is_a_file");
    QFile file(not_a_folder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QByteArray temp_before = qgetenv("TMPDIR");
    qputenv("TMPDIR", not_a_folder.toUtf8());
    const Outcome outcome = FolderInstanceLock(folder_of(dir) + QStringLiteral("/gone")).outcome();
    if (temp_before.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", temp_before);
    }
    EXPECT_EQ(outcome, Outcome::Unavailable);
    EXPECT_TRUE(instance_lock_unavailable_message().startsWith(QStringLiteral("无法创建实例锁")));
}

}  // namespace
}  // namespace app
