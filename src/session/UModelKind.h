#pragma once

// A session holds its models by the classes of this layer (a source, a destination, a set's
// choice or container); their kinds (a table, a query, a MongoDB collection) are classes of
// the layers above, which this one cannot name. Asking which kind a model is happens here and
// nowhere else: the callers ask the session (TConvertSession::Source, Target, ...) for the
// kind they work with and get null from a session of another kind.
template <typename TKind, typename TModel> TKind *ModelKindOf(TModel *model)
{
    return dynamic_cast<TKind *>(model);
}
