#include "platform/thread_priority.h"

namespace platform {

// Raising a thread needs CAP_SYS_NICE or an rtkit grant, which a player's
// session does not give to a plain program: the threads keep the default.
void set_current_thread_role(ThreadRole /*role*/) {}

UrgentSection::UrgentSection() : previous_priority_(0) {}
UrgentSection::~UrgentSection() = default;

}  // namespace platform
