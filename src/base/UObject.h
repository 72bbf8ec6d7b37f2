#pragma once

#include <string>
#include <typeinfo>

// Base of every class that is created by name through the class registry, so that a created
// object can be checked against the class its caller expects.
class TObject
{
public:
    virtual ~TObject() = default;
    // The class name without namespaces, as the registry and its cast messages spell it.
    std::string ClassName() const;
    // The same for a class known by its type, as a cast message names the class it wanted.
    static std::string NameOf(const std::type_info &type);
};
