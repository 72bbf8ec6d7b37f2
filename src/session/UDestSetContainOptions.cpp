/*
 * Separators become underscores: "sales\q1/x" becomes "sales_q1_x".
 */
#include "UDestSetContainOptions.h"

#include "UStringUtils.h"

std::string TDestSetContainOptions::GetDestItemName(const std::string &sourceName) const
{
    return ReplaceAll(ReplaceAll(sourceName, "\\", "_"), "/", "_");
}
