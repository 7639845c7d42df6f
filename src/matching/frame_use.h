#pragma once

namespace matching {

// Whether the frame is the one of the previous search on this thread (the
// same pixels at the same address, e.g. the next template of a set): its
// integral images are then taken over when that search built them.
enum class FrameUse { New, SameAsLastSearch };

}  // namespace matching
