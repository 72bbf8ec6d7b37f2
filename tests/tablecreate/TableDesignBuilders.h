/*
 * Builds one row of the designer's columns grid for tests; the default value is empty and not
 * null, primary key and auto increment are off unless a test passes them.
 */
#pragma once

#include "UTableDesign.h"

#include <string>

// A row of the designer's columns grid.
inline TColumnDesign column(std::string name, std::string type, std::string defaultValue = "",
                            bool notNull = false, bool primaryKey = false,
                            bool autoIncrement = false)
{
    TColumnDesign design;
    design.Name = std::move(name);
    design.DataType = std::move(type);
    design.DefaultValue = std::move(defaultValue);
    design.NotNull = notNull;
    design.PrimaryKey = primaryKey;
    design.AutoIncrement = autoIncrement;
    return design;
}
