// The command line's partition=: a part named by its text, or by the variables an indexed
// Kubernetes job gives its pod.
#include "UExceptions.h"
#include "UPartitionParameter.h"
#include "UStringUtils.h"

#include <gtest/gtest.h>

#include <string>

TEST(TPartitionParameter, PartsAreReadFromTheirTextOrTheJobsVariables)
{
    // Each row gives the partition text, what the lookup returns for the index and count variables
    // (nullptr reads as unset), and the part number and count expected; a negative Number marks
    // text that Parse must refuse.
    struct TCase
    {
        const char *Text;
        const char *Index;
        const char *Completions;
        int Number;
        int Count;
    };
    // For example, "k8s" with index "0" of "4" gives part 1 of 4, the index plus one, and "K8S"
    // with index "3" gives 4 of 4, so the keyword is matched in any case. Index "4" of "4" is past
    // the last part, and "4/3" has K above N.
    const TCase cases[] = {
        {"", nullptr, nullptr, 0, 0}, {"3/4", "0", "4", 3, 4},          {"k8s", "0", "4", 1, 4},
        {"K8S", "3", "4", 4, 4},      {"4/3", nullptr, nullptr, -1, 0}, {"k8s", "4", "4", -1, 0},
        {"k8s", "0", nullptr, -1, 0}, {"k8s", nullptr, "4", -1, 0},     {"k8s", "x", "4", -1, 0},
    };
    for (const TCase &partCase : cases) {
        SCOPED_TRACE(partCase.Text);
        // Parse gets this lambda as its variable lookup, so no real environment is read; any name
        // other than the two variables reads as unset.
        const auto environment = [&partCase](const char *name) -> const char * {
            if (std::string(name) == TPartitionParameter::IndexVariable)
                return partCase.Index;
            return std::string(name) == TPartitionParameter::CountVariable ? partCase.Completions
                                                                           : nullptr;
        };
        if (partCase.Number < 0) {
            try {
                TPartitionParameter::Parse(partCase.Text, environment);
                FAIL() << "accepted";
            } catch (const Exception &error) {
                // rfind at position 0 checks that the message begins with "partition=" and the
                // trimmed text.
                EXPECT_EQ(error.Message().rfind("partition=" + Trim(partCase.Text), 0), 0u)
                    << error.Message();
                EXPECT_TRUE(error.Message().ends_with(
                    ": a part K/N with 1 <= K <= N expected, or k8s with JOB_COMPLETION_INDEX "
                    "from 0 to JOB_COMPLETIONS - 1"))
                    << error.Message();
            }
            continue;
        }
        const TKeyPartition partition = TPartitionParameter::Parse(partCase.Text, environment);
        EXPECT_EQ(partition.Number, partCase.Number);
        EXPECT_EQ(partition.Count, partCase.Count);
    }
}
