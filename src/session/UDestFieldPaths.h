#pragma once

#include <string>
#include <string_view>
#include <vector>

// A destination field name with dots is a path: "address.city" is the field "city" of the
// embedded document "address". What keeps a list of such names from being written as named.
struct TDestFieldProblem
{
    enum class TKind : unsigned char
    {
        None,
        // Two columns go to one path: one of the values would be lost.
        Twice,
        // One column fills the field that another column's path needs as its document.
        ValueAndParent,
        // Dots at the start, at the end or side by side.
        EmptyPart,
        // A part starting with "$": the server takes such names for operators.
        DollarPart,
    };

    TKind Kind = TKind::None;
    // The field at fault, as the writer names it ("/" already "_").
    std::string Field;
    // ValueAndParent: the field whose path runs through Field; DollarPart: the part.
    std::string Other;

    explicit operator bool() const { return Kind != TKind::None; }
    // "names the field ..." : the tail of a sentence that names the list holding it.
    std::string Text() const;
};

// The field the writer makes of a destination name: every "/" becomes "_".
std::string DestFieldOfName(std::string_view name);
// Whether the destination name fills the document's _id: "_id" itself, or a field of it (a
// compound key, "_id.a"). Upsert finds the document a row replaces by it.
bool GoesToId(std::string_view name);
// The first problem of the list of destination names (in the writer's form or not), or none.
// Empty names are left alone: they are columns left out.
TDestFieldProblem FindDestFieldProblem(const std::vector<std::string> &names);
