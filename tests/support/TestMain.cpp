/*
 * Runs every registered test inside a temporary home folder that is removed after the run.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    PrepareTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CleanTestEnvironment();
    return result;
}
