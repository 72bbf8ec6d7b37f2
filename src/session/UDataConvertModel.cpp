/*
 * Gives a model a default description built from its class name, and expands session file names to
 * full paths.
 */
#include "UDataConvertModel.h"

#include "UFileUtils.h"

std::string TDataConvertModel::Describe() const
{
    return "DataConvertModel class " + ClassName();
}

std::string ModelIni::FullPath(const std::string &fileName)
{
    return ExpandFileName(fileName);
}
