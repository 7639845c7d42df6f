#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The program's end of the line to its key guardian: a second process, started
// from the same executable, that outlives the program. What the program sends
// reaches the guardian before send_line returns, so a record sent before a
// key-down is in the guardian's hands even when the program dies right after.
class GuardianChannel {
  public:
    virtual ~GuardianChannel() = default;

    // Sends one line (without its newline). Never throws: when the guardian is
    // gone there is no one left to tell.
    virtual void send_line(std::string_view line) = 0;
};

// Starts `executable` (empty: this program's own file) with the single
// argument `flag`, its standard input the channel. The guardian sees the end of
// its input when the program ends for any reason (also kill -9) or destroys the
// channel; the destructor also waits for the guardian to finish. Throws
// PlatformError when the guardian cannot be started.
std::unique_ptr<GuardianChannel> start_key_guardian(const std::string& executable,
                                                    std::string_view flag);

// In the guardian: the next line from the program; nothing once the program
// has ended or closed the channel.
std::optional<std::string> read_guardian_line();

}  // namespace platform
