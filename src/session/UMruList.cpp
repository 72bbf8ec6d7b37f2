#include "UMruList.h"

#include "URegistryUtils.h"

TMruList::TMruList(std::string key, int maxCount) : m_key(std::move(key)), m_maxCount(maxCount)
{
}

TStringList TMruList::Items() const
{
    TStringList items;
    if (m_key.empty())
        return items;
    for (int i = 1; i <= m_maxCount; ++i) {
        const std::string name = std::to_string(i);
        if (!TRegistry::ValueExists(m_key, name))
            break;
        const std::string value = TRegistry::ReadString(m_key, name);
        if (!value.empty())
            items.Add(value);
    }
    return items;
}

void TMruList::Add(const std::string &fileName)
{
    if (m_key.empty() || fileName.empty())
        return;
    TStringList items = Items();
    // File names on this platform differ by case, so entries are compared exactly.
    TStringList updated;
    updated.Add(fileName);
    for (const std::string &item : items) {
        if (item != fileName && updated.Count() < m_maxCount)
            updated.Add(item);
    }
    store(updated);
}

void TMruList::Remove(const std::string &fileName)
{
    if (m_key.empty())
        return;
    TStringList updated;
    for (const std::string &item : Items()) {
        if (item != fileName)
            updated.Add(item);
    }
    store(updated);
}

void TMruList::Clear()
{
    if (!m_key.empty())
        store(TStringList());
}

void TMruList::store(const TStringList &items) const
{
    for (int i = 0; i < m_maxCount; ++i) {
        const std::string name = std::to_string(i + 1);
        if (i < items.Count())
            TRegistry::WriteString(m_key, name, items[i]);
        else if (TRegistry::ValueExists(m_key, name))
            TRegistry::DeleteValue(m_key, name);
    }
}
