#pragma once

#include "detection/engine_context.h"
#include "detection/pipeline_records.h"

namespace detection {

// The reaction to a found result at now_s, on the detection thread that took
// it: outside the cooldown, tap the back key and release every held configured
// key (each then swallowed for 2 s); inside it, print the remaining cooldown.
// An accepted match gets the reaction's timestamps in its stage times (start of
// the reaction at now_s, the back key's key-down, the last key-up).
void react_to_match(EngineContext& engine, MatchResult& found, double now_s);

}  // namespace detection
