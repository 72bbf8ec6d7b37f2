#pragma once

#include "UExceptions.h"

#include <gtest/gtest.h>

#include <string>

// The message of the Exception a statement raises; fails the test when it raises none.
#define EXPECT_THROW_MESSAGE(statement, expectedMessage)                                     \
    do {                                                                                     \
        try {                                                                                \
            statement;                                                                       \
            ADD_FAILURE() << "no exception from " #statement;                                \
        } catch (const Exception &thrownError) {                                             \
            EXPECT_EQ(thrownError.Message(), expectedMessage);                               \
        }                                                                                    \
    } while (false)
