// A sync job of the size and shape that wedged FerretDB: sakila's payment table (16,049 rows)
// kept in a collection by Upsert runs with an IncrementalColumn. FerretDB 1 never answers an
// update of 100 or more statements, so the upserts must go in smaller updates, and it looks
// through the whole collection for each upsert of a new _id, so the rows go as inserts first.
// On the test machine (two cores shared with other builds) the first run took 1 s (upserts
// alone: over an hour), the second, of 166 rows, 37 to 82 s. Runs the real tarvelox binary;
// pymongo reads back what arrived.
#include "EndToEndFixture.h"

#include "TestSupport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

constexpr int ExitSuccess = 0;
constexpr int Payments = 16049;
// Both runs must end within this; FerretDB's upserts of new _ids slow down as the collection
// grows, so the first run takes the longest.
constexpr double BoundSeconds = 240;

// The payment table as sakila has it, its rows made up: amounts of up to 10.99, one payment
// every seven minutes, a few without rental, each row's last_update a second apart.
const char *const PaymentTable = R"SQL(
CREATE TABLE payment (
    payment_id SMALLINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    customer_id SMALLINT UNSIGNED NOT NULL,
    staff_id TINYINT UNSIGNED NOT NULL,
    rental_id INT DEFAULT NULL,
    amount DECIMAL(5,2) NOT NULL,
    payment_date DATETIME NOT NULL,
    last_update TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    KEY idx_last_update (last_update)
);
INSERT INTO payment SELECT seq, 1 + seq % 599, 1 + seq % 2, IF(seq % 97 = 0, NULL, 3 * seq),
    (seq * 37 % 1100) / 100, '2005-05-24 22:53:30' + INTERVAL 7 * seq MINUTE,
    '2006-02-15 22:12:30' + INTERVAL seq SECOND
    FROM seq_1_to_16049;
)SQL";

std::string session(const std::string &database)
{
    return "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
           "DestType=MongoCollection\r\nSourceStoreType=\r\nSourceSchema=" +
           database +
           "\r\nShowViews=0\r\nSourceTable=payment\r\nCollection=payment\r\n"
           "DestFields=_id|customer_id|staff_id|rental_id|amount|payment_date|last_update\r\n"
           "LoadType=Upsert\r\nIncrementalColumn=last_update\r\nLoadRowsType=All\r\n";
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The amount a document holds, in cents.
long long centsOf(const TStoredDocument &document)
{
    const std::string &amount = document.at("amount");
    EXPECT_EQ(amount.rfind("double:", 0), 0u) << amount;
    return std::llround(std::stod(amount.substr(amount.find(':') + 1)) * 100);
}

} // namespace

class TPaymentsSyncJobTest : public TEndToEndTest
{
protected:
    // Runs the session, answers its seconds; the run must succeed within the bound.
    double timedRun(const std::string &file, const char *which)
    {
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(RunSession(file, PrefixedLogonParameters()), ExitSuccess) << LogText();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::cout << "[ TIMING   ] " << which << ": " << seconds << " s" << std::endl;
        RecordProperty(std::string(which) + "_seconds", std::to_string(seconds));
        EXPECT_LE(seconds, BoundSeconds) << which;
        return seconds;
    }
};

TEST_F(TPaymentsSyncJobTest, UpsertRunsOfSixteenThousandPaymentsEndAndKeepTheCollectionEqual)
{
    RunSql(PaymentTable);
    const std::string file = WriteSession("payment.uld", session(m_database));

    timedRun(file, "first run");
    EXPECT_TRUE(contains(LogText(), "] " + std::to_string(Payments) + " records    Elapsed: "))
        << LogText();
    ASSERT_EQ(Count("payment"), Payments);

    // Changed amounts (the server moves their last_update on) and new payments.
    RunSql("UPDATE payment SET amount = amount + 1 WHERE payment_id % 100 = 0;"
           "INSERT INTO payment (payment_id, customer_id, staff_id, rental_id, amount, "
           "payment_date) SELECT 16049 + seq, 7, 1, NULL, 4.99, '2006-02-14 15:16:03' "
           "FROM seq_1_to_5;");
    timedRun(file, "second run");
    // The changed rows, the new ones and the one at the first run's mark.
    EXPECT_TRUE(contains(LogText(),
                         "] " + std::to_string(Payments / 100 + 5 + 1) + " records    Elapsed: "))
        << LogText();

    const std::vector<TStoredDocument> documents = Documents("payment");
    ASSERT_EQ(documents.size(), static_cast<size_t>(Payments + 5));
    int checked = 0;
    for (const TStoredDocument &document : documents) {
        const std::string &id = document.at("_id");
        const long long payment = std::stoll(id.substr(id.find(':') + 1));
        SCOPED_TRACE(id);
        if (payment > Payments) {
            EXPECT_EQ(centsOf(document), 499);
            EXPECT_EQ(document.count("rental_id"), 0u) << "NULL leaves its field out";
            continue;
        }
        const long long cents = payment * 37 % 1100 + (payment % 100 == 0 ? 100 : 0);
        EXPECT_EQ(centsOf(document), cents);
        EXPECT_EQ(document.count("rental_id"), payment % 97 == 0 ? 0u : 1u);
        if (payment == 1) {
            EXPECT_EQ(document.at("payment_date"), "date:2005-05-24T23:00:30.000");
            EXPECT_EQ(document.at("last_update"), "date:2006-02-15T22:12:31.000");
            EXPECT_EQ(document.at("customer_id"), "long:2");
        }
        ++checked;
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(checked, Payments);
}
