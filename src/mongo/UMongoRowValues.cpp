#include "UMongoRowValues.h"

#include <algorithm>
#include <utility>

void TMongoRowValues::SetFieldNames(const TStringList &names, bool sameFields)
{
    m_fieldNames = &names;
    m_nested = std::any_of(names.begin(), names.end(), [](const std::string &name) {
        return name.find('.') != std::string::npos;
    });
    m_planned = false;
    const auto count = static_cast<size_t>(names.Count());
    if (count != m_values.size() || !sameFields) {
        m_values.assign(count, TVariant());
        m_fieldOrder.clear();
        m_inFieldOrder.assign(count, 0);
    }
    // The keys are the new list's.
    m_elements.clear();
    for (const uint32_t column : m_fieldOrder)
        addElement(column);
}

void TMongoRowValues::Reset()
{
    m_document = NewBSONDocument();
    for (TVariant &value : m_values)
        value.Clear();
    m_fieldOrder.clear();
    m_inFieldOrder.assign(m_values.size(), 0);
    m_elements.clear();
    m_planned = false;
}

void TMongoRowValues::addElement(uint32_t column)
{
    m_elements.push_back(
        TBsonElementRef{(*m_fieldNames)[static_cast<int>(column)], &m_values[column]});
}

void TMongoRowValues::Encode(TMemoryStream &stream, TBsonReferences *references) const
{
    if (!m_nested) {
        SaveBSONDocument(stream, m_elements, references);
        return;
    }
    if (!m_planned)
        plan();
    SaveBSONNestedDocument(stream, m_steps);
}

void TMongoRowValues::plan() const
{
    // A tree of the paths, each document's fields in the order their first column was set;
    // the names are valid paths (no part empty, no field both a value and a document).
    struct TNode
    {
        std::string_view Part;
        const TVariant *Value = nullptr;
        std::vector<size_t> Children;
    };
    std::vector<TNode> nodes(1);
    for (const TBsonElementRef &element : m_elements) {
        size_t node = 0;
        std::string_view rest = element.Key;
        for (size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
            const std::string_view part = rest.substr(0, dot);
            rest.remove_prefix(dot + 1);
            size_t found = 0;
            for (const size_t child : nodes[node].Children)
                if (!nodes[child].Value && nodes[child].Part == part)
                    found = child;
            if (found == 0) {
                found = nodes.size();
                nodes.push_back(TNode{part, nullptr, {}});
                nodes[node].Children.push_back(found);
            }
            node = found;
        }
        nodes.push_back(TNode{rest, element.Value, {}});
        nodes[node].Children.push_back(nodes.size() - 1);
    }
    m_steps.clear();
    // Depth first, without recursion: (node, next child) pairs.
    std::vector<std::pair<size_t, size_t>> stack{{0, 0}};
    while (!stack.empty()) {
        auto &[node, next] = stack.back();
        if (next == nodes[node].Children.size()) {
            stack.pop_back();
            if (!stack.empty())
                m_steps.push_back(TBsonNestedStep{TBsonNestedStep::TKind::Close, {}, nullptr});
            continue;
        }
        const TNode &child = nodes[nodes[node].Children[next++]];
        if (child.Value) {
            m_steps.push_back(
                TBsonNestedStep{TBsonNestedStep::TKind::Value, child.Part, child.Value});
            continue;
        }
        m_steps.push_back(TBsonNestedStep{TBsonNestedStep::TKind::Open, child.Part, nullptr});
        stack.emplace_back(static_cast<size_t>(&child - nodes.data()), 0);
    }
    m_planned = true;
}

const PBSONDocument &TMongoRowValues::Document() const
{
    // Arrays kept as their encoded bytes (embedded rows) are arrays only in the encoding.
    const bool encodedArrays =
        std::any_of(m_fieldOrder.begin(), m_fieldOrder.end(), [this](uint32_t column) {
            const TRawBSONDocument *raw = m_values[column].RawDocumentValue();
            return raw && raw->Array;
        });
    if (m_nested || encodedArrays) {
        // Keys with dots are no keys of one document: the row is read back as it is encoded.
        TMemoryStream bytes;
        Encode(bytes);
        bytes.SetPosition(0);
        m_document = NewBSONDocument();
        m_document->Load(bytes);
        return m_document;
    }
    // The document has had exactly the keys of m_fieldOrder, in that order, since it was made:
    // each is overwritten, none added out of order.
    for (const uint32_t column : m_fieldOrder)
        m_document->PutElement((*m_fieldNames)[static_cast<int>(column)]) = m_values[column];
    return m_document;
}
