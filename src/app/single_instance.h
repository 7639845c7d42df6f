#pragma once

#include <memory>

#include <QString>

class QLockFile;

namespace app {

// The lock file that keeps the program to one instance per working folder: two
// instances there would both press the back key, fight over the key hook and
// save over each other's settings.
inline constexpr const char* INSTANCE_LOCK_FILE = "meterlock.lock";

// Holds the folder's lock for the program's life.
class FolderInstanceLock {
  public:
    enum class Outcome {
        Acquired,
        // Another live instance holds it.
        HeldElsewhere,
        // No lock can be made (a read-only folder): the program runs anyway,
        // as it would have before the lock existed.
        Unavailable,
    };

    // Tries the lock in `folder` once, without waiting. A lock left by an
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

}  // namespace app
