#pragma once

class TApp;
class TSessionObjectFactory;
class TDBObjectFactory;
class TMongoObjectFactory;
class TDBConvertObjectFactory;
class TMongoConvertObjectFactory;

// The process-wide access points, set once while the application object is built and read
// everywhere afterwards. None owns what it points at: the application object does.
struct TAccessPoints
{
    static inline TApp *Application = nullptr;
    static inline TSessionObjectFactory *SessionObjectFactory = nullptr;
    static inline TDBObjectFactory *SourceObjectFactory = nullptr;
    static inline TMongoObjectFactory *MongoObjectFactory = nullptr;
    static inline TDBConvertObjectFactory *DBConvertObjectFactory = nullptr;
    static inline TMongoConvertObjectFactory *MongoConvertObjectFactory = nullptr;
    // Caps the progress step of the progress outputers; 1000 once defaults are set.
    static inline int MaxProgressStep = 1000;
    // Whether the database reader formats date and time fields itself.
    static inline bool UseFixedDateTimeText = false;
};
