#pragma once

class TDBObjectFactory;
class TDBConvertObjectFactory;

// The process-wide access points the source side reads: the source options made by name
// through the class registry take their factories from here. The application sets them while
// it builds its factories and clears them when it frees them; neither owns what it points at.
struct TSourceAccessPoints
{
    static inline TDBObjectFactory *SourceObjectFactory = nullptr;
    static inline TDBConvertObjectFactory *DBConvertObjectFactory = nullptr;
};
