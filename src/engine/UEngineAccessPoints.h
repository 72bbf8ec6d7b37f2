#pragma once

// The process-wide access point the engine reads. The application sets it at start-up (the
// engine stands below the application and cannot see its list); nothing else writes it.
struct TEngineAccessPoints
{
    // Caps the progress step of the progress outputers; 1000 once defaults are set.
    static inline int MaxProgressStep = 1000;
};
