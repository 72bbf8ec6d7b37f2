#pragma once

#include <functional>
#include <string>

// One of the parts a run is split into: a split run reads, of each keyed table, only the rows
// whose first key column lies in the Number-th of Count ranges, so that Count processes that
// run the same session with Number 1 to Count read every row exactly once between them.
struct TKeyPartition
{
    // 1 to Count; 0 (and Count 0) for a run that is not split.
    int Number = 0;
    int Count = 0;
    // Bounds from sampled key values even where the first key column is a number or a date,
    // whose span would give parts of very different sizes when its values bunch together.
    bool ByValues = false;

    bool IsSplit() const { return Count > 0; }
    // "K/N"
    std::string Text() const;

    // The variables an indexed Kubernetes job gives each of its pods: the pod's 0-based index
    // (set by Kubernetes) and the job's completions (set from the manifest: Kubernetes does not
    // pass the count itself).
    static constexpr const char *IndexVariable = "JOB_COMPLETION_INDEX";
    static constexpr const char *CountVariable = "JOB_COMPLETIONS";

    // "K/N" with 1 <= K <= N, or "k8s" for the part named by the job's variables, read
    // through environment (null when a variable is not set). Empty text: no split. Fails with
    // an Exception naming the value when it names no part.
    static TKeyPartition Parse(const std::string &text,
                               const std::function<const char *(const char *)> &environment);
    // "span" (or empty) or "values", for ByValues; fails with an Exception naming the value.
    static bool ParseByValues(const std::string &text);
};
