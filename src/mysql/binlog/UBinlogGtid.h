#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One MariaDB global transaction id: replication domain, the server that first committed the
// transaction, and its sequence number in the domain ("0-1701-42").
struct TBinlogGtid
{
    uint32_t Domain = 0;
    uint32_t ServerId = 0;
    uint64_t Sequence = 0;

    std::string Text() const;
    bool operator==(const TBinlogGtid &) const = default;
};

// Where a reader of the log stands: the last transaction seen in each replication domain, as
// MariaDB's gtid_binlog_pos, @slave_connect_state and BINLOG_GTID_POS write it
// ("0-1701-42,1-5-7", domains in ascending order; empty: nothing seen yet).
class TBinlogGtidState
{
public:
    TBinlogGtidState() = default;
    // Fails with EConvertError naming the text when it is no such list.
    static TBinlogGtidState Parse(std::string_view text);

    // The transaction is the last one of its domain from now on.
    void Record(const TBinlogGtid &gtid);
    const std::vector<TBinlogGtid> &Gtids() const { return m_gtids; }
    bool IsEmpty() const { return m_gtids.empty(); }
    std::string Text() const;
    bool operator==(const TBinlogGtidState &) const = default;

private:
    // One per domain, in ascending order of domain.
    std::vector<TBinlogGtid> m_gtids;
};
