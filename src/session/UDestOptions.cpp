/*
 * Keeps a destination's field map in string lists. DestFieldNames holds one name per mapped source
 * column, in column order, while formats, NULLIF texts and flags are stored against the field name
 * rather than the column. The index accessors first turn an index into a name, then look that name
 * up.
 */
#include "UDestOptions.h"

bool TDestOptions::AcceptsFormat(const std::string &fieldName) const
{
    (void)fieldName;
    // The base accepts no format, so AddMappedItem clears every format unless a destination
    // overrides this.
    return false;
}

void TDestOptions::ClearFields()
{
    DestFieldNames.Clear();
    Formats.Clear();
    NullIfValues.Clear();
    FlaggedNames.Clear();
}

void TDestOptions::AddItem(const TDestItemInfo &item)
{
    DestFieldNames.Add(item.DestName);
    if (!item.Format.empty())
        Formats.SetValues(item.DestName, item.Format);
    if (!item.NullIf.empty())
        NullIfValues.SetValues(item.DestName, item.NullIf);
    if (item.Flag)
        FlaggedNames.Add(item.DestName);
}

void TDestOptions::AddMappedItem(const TDestItemInfo &item)
{
    TDestItemInfo mapped = item;
    // A column left out, with an empty name, keeps no format either.
    if (mapped.DestName.empty() || !AcceptsFormat(mapped.DestName))
        mapped.Format.clear();
    AddItem(mapped);
}

std::string TDestOptions::FieldName(int index) const
{
    // An index outside the list gives an empty name, which the format and NULLIF lookups then
    // search for.
    return index >= 0 && index < DestFieldNames.Count() ? DestFieldNames[index] : std::string();
}

std::string TDestOptions::FieldFormat(int index) const
{
    return Formats.Values(FieldName(index));
}

std::string TDestOptions::FieldNullIf(int index) const
{
    return NullIfValues.Values(FieldName(index));
}

bool TDestOptions::FieldFlag(int index) const
{
    return index >= 0 && index < DestFieldNames.Count() &&
           FlaggedNames.IndexOf(DestFieldNames[index]) >= 0;
}

bool TDestOptions::SameFieldsAs(const TDestOptions &other) const
{
    return DestFieldNames.Text() == other.DestFieldNames.Text() &&
           Formats.Text() == other.Formats.Text() &&
           NullIfValues.Text() == other.NullIfValues.Text();
}

TStringList SplitDestFields(const std::string &text)
{
    return TStringList::SplitAt(text, '|');
}
