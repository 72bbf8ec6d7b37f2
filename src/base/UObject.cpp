/*
 * Turns the compiler's type name into the plain class name by demangling it through the C++ ABI,
 * falling back to the raw name when that fails.
 */
#include "UObject.h"

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

std::string TObject::ClassName() const
{
    return NameOf(typeid(*this));
}

std::string TObject::NameOf(const std::type_info &type)
{
    const char *mangled = type.name();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    // Namespaces and enclosing classes are cut off: "ns::TOuter::TInner" answers "TInner".
    const size_t scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}
