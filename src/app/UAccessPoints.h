#pragma once

class TApp;
class TSessionObjectFactory;

// The process-wide access points, set once while the application object is built and read
// afterwards. None owns what it points at: the application object does. Those that a lower
// layer reads live in that layer, where the application sets them too: the progress step in
// TEngineAccessPoints, the source factories in TSourceAccessPoints, the MongoDB factories in
// TMongoAccessPoints.
struct TAccessPoints
{
    static inline TApp *Application = nullptr;
    static inline TSessionObjectFactory *SessionObjectFactory = nullptr;
    // Whether the database reader formats date and time fields itself.
    static inline bool UseFixedDateTimeText = false;
};
