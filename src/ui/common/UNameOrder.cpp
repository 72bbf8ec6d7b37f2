/*
 * Copies the lines, stable-sorts them with Qt's case-insensitive compare, so names equal but for
 * case keep their given order, and builds a new list.
 */
#include "UNameOrder.h"

#include <QString>

#include <algorithm>

TStringList SortedNames(const TStringList &names)
{
    std::vector<std::string> lines = names.Lines();
    std::stable_sort(lines.begin(), lines.end(), [](const std::string &a, const std::string &b) {
        return QString::compare(QString::fromStdString(a), QString::fromStdString(b),
                                Qt::CaseInsensitive) < 0;
    });
    TStringList sorted;
    for (std::string &line : lines)
        sorted.Add(std::move(line));
    return sorted;
}
