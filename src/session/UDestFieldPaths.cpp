/*
 * Checks the destination field names that column names become: "/" turns into "_", and dots
 * separate the parts of a document path. FindDestFieldProblem returns the first problem it finds.
 * It checks each name in turn for a duplicate after the replacement, then for an empty part or a
 * part starting with "$". Only after all names pass does it look for a name that is both a value
 * and the parent of another. Text turns a problem into a message fragment; a name sent to "_id" is
 * recognised separately.
 */
#include "UDestFieldPaths.h"

#include "UStringUtils.h"

#include <algorithm>

namespace {

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

TDestFieldProblem problem(TDestFieldProblem::TKind kind, std::string field,
                          std::string other = std::string())
{
    TDestFieldProblem found;
    found.Kind = kind;
    found.Field = std::move(field);
    found.Other = std::move(other);
    return found;
}

// A problem of the name alone: its parts.
TDestFieldProblem partProblem(const std::string &field)
{
    size_t start = 0;
    while (true) {
        const size_t dot = field.find('.', start);
        // With no dot, npos as the length takes the rest of the text; "a..b" finds an empty part
        // starting at index 2.
        const std::string_view part =
            std::string_view(field).substr(start, dot == std::string::npos ? dot : dot - start);
        if (part.empty())
            return problem(TDestFieldProblem::TKind::EmptyPart, field);
        if (part.front() == '$')
            return problem(TDestFieldProblem::TKind::DollarPart, field, std::string(part));
        // Reaching the last part without a problem means the whole name passed.
        if (dot == std::string::npos)
            return TDestFieldProblem();
        start = dot + 1;
    }
}

} // namespace

std::string TDestFieldProblem::Text() const
{
    switch (Kind) {
    case TKind::None:
        break;
    case TKind::Twice:
        return "names the field " + quoted(Field) +
               " twice (\"/\" becomes \"_\"): one of its values would be lost";
    case TKind::ValueAndParent:
        return "names the field " + quoted(Field) + " both as a value and as the document of " +
               quoted(Other);
    case TKind::EmptyPart:
        return "names the field " + quoted(Field) +
               ", whose path has an empty part (a dot at its start or end, or two side by side)";
    case TKind::DollarPart:
        return "names the field " + quoted(Field) + ", whose part " + quoted(Other) +
               " starts with \"$\"";
    }
    // Kind None, and any value outside the listed cases, gives an empty text.
    return std::string();
}

std::string DestFieldOfName(std::string_view name)
{
    return ReplaceAll(std::string(name), "/", "_");
}

TDestFieldProblem FindDestFieldProblem(const std::vector<std::string> &names)
{
    std::vector<std::string> fields;
    fields.reserve(names.size());
    for (const std::string &name : names) {
        // Empty names are skipped rather than reported.
        if (name.empty())
            continue;
        std::string field = DestFieldOfName(name);
        // "a/b" and "a_b" both become "a_b", so the second one is reported as Twice.
        if (std::find(fields.begin(), fields.end(), field) != fields.end())
            return problem(TDestFieldProblem::TKind::Twice, field);
        if (TDestFieldProblem found = partProblem(field))
            return found;
        fields.push_back(std::move(field));
    }
    // A path is a parent of another when the other starts with it and a dot; sorted, every
    // child follows its parent, though not always right after it ("a", "a-b", "a.b").
    std::vector<std::string> sorted = fields;
    std::sort(sorted.begin(), sorted.end());
    for (size_t index = 0; index < sorted.size(); ++index) {
        // Example: sorted "a", "a-b", "a.b": the prefix "a." skips "a-b", because "-" sorts before
        // ".", lands on "a.b", and the prefix check confirms it as a child of "a".
        const std::string prefix = sorted[index] + ".";
        const auto child =
            std::lower_bound(sorted.begin() + static_cast<long>(index) + 1, sorted.end(), prefix);
        if (child != sorted.end() && child->compare(0, prefix.size(), prefix) == 0)
            return problem(TDestFieldProblem::TKind::ValueAndParent, sorted[index], *child);
    }
    return TDestFieldProblem();
}

bool GoesToId(std::string_view name)
{
    const std::string field = DestFieldOfName(name);
    // "_id.x" goes to the id, but "_id/x" becomes "_id_x" and does not.
    return field == "_id" || field.starts_with("_id.");
}
