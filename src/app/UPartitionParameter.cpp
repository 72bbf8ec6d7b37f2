/*
 * Turns the partition parameter into a key partition: ordinary text is parsed directly, while the
 * Kubernetes value takes the part's index and count through the environment lookup. Any parse
 * failure is rethrown naming both forms.
 */
#include "UPartitionParameter.h"

#include "UExceptions.h"
#include "UStringUtils.h"

TKeyPartition
TPartitionParameter::Parse(const std::string &text,
                           const std::function<const char *(const char *)> &environment)
{
    const std::string value = Trim(text);
    try {
        if (!SameText(value, KubernetesValue))
            return TKeyPartition::Parse(value);
        // An unset variable comes back null and becomes empty text, which is left to
        // TKeyPartition::Of to judge.
        const char *index = environment(IndexVariable);
        const char *completions = environment(CountVariable);
        const std::string indexText = index ? index : "";
        const std::string completionsText = completions ? completions : "";
        // The label records the parameter and both variables' values as read.
        return TKeyPartition::Of(indexText, completionsText,
                                 "partition=" + value + " (" + IndexVariable + "=" + indexText +
                                     ", " + CountVariable + "=" + completionsText + ")",
                                 0);
    } catch (const Exception &error) {
        // Whichever way the part was named, the message offers both.
        throw Exception(error.Message() + ", or " + KubernetesValue + " with " + IndexVariable +
                        " from 0 to " + CountVariable + " - 1");
    }
}
