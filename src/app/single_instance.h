#pragma once

#include <memory>

#include <QString>

class QLockFile;

namespace app {

// The lock file that keeps the program to one instance per working folder: two
// instances there would both press the back key, fight over the key hook and
// save over each other's settings.
inline constexpr const char* INSTANCE_LOCK_FILE = "meterlock.lock";

// Holds the folder's lock for the program's life. Where the folder takes no
// lock file (read-only, a full disk, a path too long) the lock goes to the
// system's temporary folder under a name made from the folder's path
// (instance_lock_fallback_path), so that the rule holds there too.
class FolderInstanceLock {
  public:
    enum class Outcome {
        Acquired,
        // Another live instance holds it.
        HeldElsewhere,
        // Neither lock can be made: whether another instance runs cannot be
        // told (the program refuses to start, instance_lock_unavailable_message).
        Unavailable,
    };

    // Tries the lock of `folder` once, without waiting. A lock left by an
    // instance that no longer runs (killed, crashed) is taken over.
    explicit FolderInstanceLock(const QString& folder);
    ~FolderInstanceLock();
    FolderInstanceLock(const FolderInstanceLock&) = delete;
    FolderInstanceLock& operator=(const FolderInstanceLock&) = delete;

    Outcome outcome() const { return outcome_; }

  private:
    std::unique_ptr<QLockFile> lock_;
    Outcome outcome_ = Outcome::Unavailable;
};

// The message of a second start in the same folder.
QString second_instance_message();

// The message when no lock can be made at all (the console has the reason).
QString instance_lock_unavailable_message();

// The lock file that stands for `folder` in the system's temporary folder.
QString instance_lock_fallback_path(const QString& folder);

}  // namespace app
