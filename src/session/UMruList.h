#pragma once

#include "UStringList.h"

#include <string>

// A most-recently-used list of file names kept under one registry key (QSettings group):
// values "1".."N" hold the entries, the most recent first. Adding an entry that is already
// listed moves it to the top; the oldest entries beyond MaxCount are dropped.
class TMruList
{
public:
    static constexpr int DefaultMaxCount = 10;

    TMruList() = default;
    explicit TMruList(std::string key, int maxCount = DefaultMaxCount);

    const std::string &Key() const { return m_key; }
    void SetKey(std::string key) { m_key = std::move(key); }
    int MaxCount() const { return m_maxCount; }

    // The entries, most recent first; empty for an unset key.
    TStringList Items() const;
    void Add(const std::string &fileName);
    void Remove(const std::string &fileName);
    void Clear();

private:
    void store(const TStringList &items) const;

    std::string m_key;
    int m_maxCount = DefaultMaxCount;
};
