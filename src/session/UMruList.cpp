#include "UMruList.h"

#include "URegistryUtils.h"

TMruList::TMruList(std::string key, int maxCount) : m_key(std::move(key)), m_maxCount(maxCount)
{
}

namespace {

// "1" to "<count>": the names of a list's places.
TStringList placeNames(int count)
{
    TStringList names;
    for (int place = 1; place <= count; ++place)
        names.Add(std::to_string(place));
    return names;
}

} // namespace

TStringList TMruList::Items() const
{
    TStringList items;
    if (m_key.empty())
        return items;
    for (const std::string &value : TRegistry::ReadLeadingValues(m_key, placeNames(m_maxCount))) {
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
    // A session run again and again from a script is at the top already.
    if (updated != items)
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

// Every run of a session moves it to the top: the whole list in one write of the settings.
void TMruList::store(const TStringList &items) const
{
    TRegistry::WriteValues(m_key, placeNames(m_maxCount), items);
}
