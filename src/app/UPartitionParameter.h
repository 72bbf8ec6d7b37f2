#pragma once

#include "UKeyPartition.h"

#include <functional>
#include <string>

// The command line's partition=: "K/N", or "k8s" for the part an indexed Kubernetes job gives
// the pod that runs it.
class TPartitionParameter
{
public:
    static constexpr const char *KubernetesValue = "k8s";
    // The variables an indexed Kubernetes job gives each of its pods: the pod's 0-based index
    // (set by Kubernetes) and the job's completions (set from the manifest: Kubernetes does not
    // pass the count itself).
    static constexpr const char *IndexVariable = "JOB_COMPLETION_INDEX";
    static constexpr const char *CountVariable = "JOB_COMPLETIONS";

    // The part the text names, the job's variables read through environment (null when a
    // variable is not set). Empty text: no split. Fails with an Exception naming the value
    // (and for k8s the variables) when it names no part.
    static TKeyPartition Parse(const std::string &text,
                               const std::function<const char *(const char *)> &environment);
};
