#pragma once

#include "UDBToMongo.h"

// The product: only supplies the construction of the application object.
class TTarvelox : public TDBToMongo
{
public:
    // Creates the application object on first call; a failing start-up stops with the silent
    // abort and leaves no object behind.
    static TTarvelox &GetInstance();
};
