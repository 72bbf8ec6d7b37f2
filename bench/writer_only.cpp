// The MongoDB side of a conversion alone: rows of the benchmark table's shape, as texts the
// way the database reader hands them over, typed and inserted by the writer. Separates the
// writer's cost from the reader's.
//   writer_only [rows] [batch size]     (connection from the TARVELOX_MONGO_* variables)
//   FIELDS=nested writer_only ...       the same columns into embedded documents

#include "UMongoConnection.h"
#include "UMongoWriter.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Unset variables come back as an empty text, so a missing TARVELOX_MONGO_PORT reaches atoi as ""
// and gives port 0.
std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// Row k as the reader gives it: the texts of the twelve columns of bench_rows.
void fillRow(int k, std::vector<std::string> &row)
{
    // One 256-byte buffer serves every column; each snprintf overwrites it and set copies it into
    // the row before the next one. The longest text, column 5, stays far below the limit.
    char text[256];
    const auto set = [&](size_t column) { row[column] = text; };
    std::snprintf(text, sizeof text, "%d", k);
    set(0);
    std::snprintf(text, sizeof text, "%lld", 5000000000LL + k);
    set(1);
    // Amount as a two-decimal text. For example, k = 123456 gives (23456 / 100) = 234 and 56, so
    // "234.56".
    std::snprintf(text, sizeof text, "%d.%02d", (k % 100000) / 100, k % 100);
    set(2);
    std::snprintf(text, sizeof text, "%.2f", k * 0.37);
    set(3);
    std::snprintf(text, sizeof text, "name %05d", k % 99999);
    set(4);
    std::snprintf(text, sizeof text, "a longer text of row %d %.*s", k, k % 50,
                  "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    set(5);
    // Seconds of k spread over a day and 28 days. For example, k = 90061 gives day 1 + 1 = 2 and
    // hour 25 % 24 = 1, so "2024-01-02 01:01:01".
    std::snprintf(text, sizeof text, "2024-01-%02d %02d:%02d:%02d", 1 + (k / 86400) % 28,
                  (k / 3600) % 24, (k / 60) % 60, k % 60);
    set(6);
    std::snprintf(text, sizeof text, "20%02d-%02d-%02d", 20 + k % 10, 1 + k % 12, 1 + k % 28);
    set(7);
    std::snprintf(text, sizeof text, "{\"k\": %d, \"tags\": [\"a\", %d]}", k, k % 7);
    set(8);
    // Every third row leaves column 9 as an empty text; the others hold k % 1000.
    if (k % 3 == 0) {
        row[9].clear();
    } else {
        std::snprintf(text, sizeof text, "%d", k % 1000);
        set(9);
    }
    // Size cycles through three words by k % 3, and flag alternates between "1" for odd k and "0"
    // for even k.
    row[10] = k % 3 == 0 ? "small" : k % 3 == 1 ? "medium" : "large";
    row[11] = k % 2 ? "1" : "0";
}

// User and system time are added together. The summed microseconds may exceed a million, and
// dividing by 1e6 carries them into seconds.
double cpuSeconds(const rusage &usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    // The batch size actually printed is read back from the writer with BatchSize(), not taken
    // from this argument.
    const int batchSize = argc > 2 ? std::atoi(argv[2]) : TMongoWriter::DefaultBatchSize;
    TMongoConnection connection;
    connection.Host = environment("TARVELOX_MONGO_HOST");
    connection.Port = std::atoi(environment("TARVELOX_MONGO_PORT").c_str());
    connection.Database = environment("TARVELOX_MONGO_DATABASE");
    connection.Username = environment("TARVELOX_MONGO_USER");
    connection.Password = environment("TARVELOX_MONGO_PASSWORD");
    connection.AuthDatabase = environment("TARVELOX_MONGO_AUTH_DATABASE");
    connection.Connect();

    TMongoWriter writer;
    writer.SetConnection(&connection);
    writer.CollectionName = "bench_writer_only";
    writer.LoadType = "Replace";
    writer.SetBatchSize(batchSize);
    // FIELDS=nested puts the same columns into embedded documents, two of them two deep.
    const bool nested = environment("FIELDS") == "nested";
    // The names go by column index, in the same order that fillRow fills the row and SetValue
    // passes it on.
    writer.SetFieldNames(nested ? TStringList{"_id.id", "num.big", "num.amount", "num.ratio",
                                              "text.name", "text.note", "when.at.created",
                                              "when.at.day", "doc", "num.maybe", "size", "flag"}
                                : TStringList{"id", "big", "amount", "ratio", "name", "note",
                                              "created", "day", "doc", "maybe", "size", "flag"});
    std::vector<std::string> row(12);
    int errors = 0;
    // The clock starts before BeforeWork, so the rate includes setup, the final Flush and
    // AfterWork.
    const auto start = std::chrono::steady_clock::now();
    writer.BeforeWork();
    for (int k = 1; k <= rows; ++k) {
        fillRow(k, row);
        writer.BeginRecord();
        for (size_t column = 0; column < row.size(); ++column)
            writer.SetValue(static_cast<int>(column), row[column]);
        // A failed Write does not stop the run. In batch mode the whole batch's error count is
        // added; otherwise the one row counts.
        try {
            writer.Write();
        } catch (const std::exception &error) {
            errors += writer.IsBatch() ? writer.BatchErrorCount() : 1;
        }
    }
    // Rows written since the last full batch are sent only here, so this must come before
    // AfterWork.
    try {
        writer.Flush();
    } catch (const std::exception &error) {
        errors += writer.BatchErrorCount();
    }
    writer.AfterWork();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    // On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("writer only (%s fields): %d rows, batch size %d: %.0f rows/s, %.2f CPU s per "
                "million rows, peak %.1f MB, %d rejected\n",
                nested ? "nested" : "flat", rows, writer.BatchSize(), rows / elapsed,
                cpuSeconds(usage) * 1e6 / rows, static_cast<double>(usage.ru_maxrss) / 1024.0,
                errors);
    // The exit code is 1 if any row was rejected, even though every row was attempted.
    return errors == 0 ? 0 : 1;
}
