/* How fast a client can take a table from MariaDB at all: the C API streaming the rows
 * (mysql_use_result), every value touched (its length summed), nothing else done with it.
 *
 *   read_limit HOST PORT USER PASSWORD DATABASE TABLE
 *
 * Prints one line: "read_limit TABLE: ROWS rows, BYTES bytes, SECONDS s, RATE rows/s", the time
 * from sending the query to the last row, the connection's logon not included. The connection
 * reads in utf8mb4, as the program does with mysql_unicode=1. */

#include <mysql.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double secondsNow(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static int fail(MYSQL *connection, const char *step)
{
    fprintf(stderr, "read_limit: %s: %s\n", step, mysql_error(connection));
    mysql_close(connection);
    return 1;
}

int main(int argc, char **argv)
{
    if (argc != 7) {
        fprintf(stderr, "usage: read_limit HOST PORT USER PASSWORD DATABASE TABLE\n");
        return 2;
    }
    MYSQL *connection = mysql_init(NULL);
    if (!connection) {
        fprintf(stderr, "read_limit: out of memory\n");
        return 1;
    }
    mysql_options(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(connection, argv[1], argv[3], argv[4], argv[5],
                            (unsigned)atoi(argv[2]), NULL, 0))
        return fail(connection, "connect");

    char query[512];
    snprintf(query, sizeof query, "select * from `%s`", argv[6]);
    const double start = secondsNow();
    if (mysql_query(connection, query))
        return fail(connection, "query");
    MYSQL_RES *result = mysql_use_result(connection);
    if (!result)
        return fail(connection, "use result");
    const unsigned columns = mysql_num_fields(result);
    unsigned long long rows = 0;
    unsigned long long bytes = 0;
    MYSQL_ROW row;
    while ((row = mysql_fetch_row(result))) {
        const unsigned long *lengths = mysql_fetch_lengths(result);
        for (unsigned column = 0; column < columns; ++column)
            if (row[column])
                bytes += lengths[column];
        ++rows;
    }
    if (mysql_errno(connection)) {
        mysql_free_result(result);
        return fail(connection, "fetch");
    }
    const double seconds = secondsNow() - start;
    mysql_free_result(result);
    mysql_close(connection);
    printf("read_limit %s: %llu rows, %llu bytes, %.3f s, %.0f rows/s\n", argv[6], rows, bytes,
           seconds, seconds > 0 ? (double)rows / seconds : 0.0);
    return 0;
}
