#pragma once

class TMongoObjectFactory;
class TMongoConvertObjectFactory;

// The process-wide access points the MongoDB side reads: the destination options made by name
// through the class registry take their factories from here. The application sets them while
// it builds its factories and clears them when it frees them; neither owns what it points at.
struct TMongoAccessPoints
{
    static inline TMongoObjectFactory *MongoObjectFactory = nullptr;
    static inline TMongoConvertObjectFactory *MongoConvertObjectFactory = nullptr;
};
