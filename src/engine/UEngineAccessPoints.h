#pragma once

#include "UItemVerifier.h"

#include <functional>
#include <memory>

// The process-wide access point the engine reads. The application sets it at start-up (the
// engine stands below the application and cannot see its list); nothing else writes it.
struct TEngineAccessPoints
{
    // Caps the progress step of the progress outputers; 1000 once defaults are set.
    static inline int MaxProgressStep = 1000;
    // Makes the checker of converted items (verify=1, the session's Verify key), which knows
    // both sides; empty until the application sets it. A run from the window hands the
    // executor one of these when the session asks for checks.
    static inline std::function<std::unique_ptr<TItemVerifier>()> MakeItemVerifier;
};
