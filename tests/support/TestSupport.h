#pragma once

#include "UExceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <string_view>

// The message of the Exception a statement raises; fails the test when it raises none.
#define EXPECT_THROW_MESSAGE(statement, expectedMessage)                                          \
    do {                                                                                          \
        try {                                                                                     \
            statement;                                                                            \
            ADD_FAILURE() << "no exception from " #statement;                                     \
        } catch (const Exception &thrownError) {                                                  \
            EXPECT_EQ(thrownError.Message(), expectedMessage);                                    \
        }                                                                                         \
    } while (false)

// A fresh, empty folder under the test run's temporary folder.
std::string MakeTempFolder(std::string_view name);
// Prepares the process for a test run: HOME, XDG_CONFIG_HOME and the documents folder point
// into a temporary folder of this run, so no test touches the real user's settings.
void PrepareTestEnvironment();
// Removes the run's temporary folder (set TARVELOX_KEEP_TEST_FILES=1 to keep it for a look).
void CleanTestEnvironment();
void WriteFile(const std::string &fileName, std::string_view content);
std::string ReadFile(const std::string &fileName);
// The names of everything in the folder, hidden files included, sorted.
std::vector<std::string> FileNamesIn(const std::string &folder);
