#pragma once

#include "detection/engine_context.h"
#include "detection/pipeline_records.h"

namespace detection {

// The reaction to a found result at now_s, on the detection thread that took
// it: outside the cooldown, tap the back key and release every held configured
// key (each then swallowed for 2 s); inside it, print the remaining cooldown.
void react_to_match(EngineContext& engine, const MatchResult& found, double now_s);

}  // namespace detection
