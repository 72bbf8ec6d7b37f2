#pragma once

#include "UObject.h"
#include "UExceptions.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Kind-specific classes are created from composed names ("UMysqlDBHelper.TMysqlDBHelper"), so
// that a layer can make objects of a layer above it that registered them at start-up.
class TRttiUtil
{
public:
    using Factory = std::function<std::unique_ptr<TObject>()>;

    static void RegisterType(const std::string &qualifiedName, Factory factory);
    template <typename T> static void RegisterType(const std::string &qualifiedName)
    {
        RegisterType(qualifiedName, [] { return std::make_unique<T>(); });
    }
    static bool IsRegistered(const std::string &qualifiedName);
    static void Unregister(const std::string &qualifiedName);

    // Fails with "Can not find class type: " + name (also logged on "Global").
    static std::unique_ptr<TObject> CreateObject(const std::string &qualifiedName);

    // Fails also when the object is not a T: "Cast Error: TObject to <expected>, Real type: ...".
    template <typename T>
    static std::unique_ptr<T> CreateObjectAs(const std::string &qualifiedName,
                                             std::string_view expectedClassName)
    {
        std::unique_ptr<TObject> object = CreateObject(qualifiedName);
        if (auto *typed = dynamic_cast<T *>(object.get())) {
            object.release();
            return std::unique_ptr<T>(typed);
        }
        throw Exception(CastErrorText(expectedClassName, object->ClassName()));
    }

    static std::string CastErrorText(std::string_view expectedClassName,
                                     std::string_view realClassName);
};

// "U" + kind + suffix + "." + "T" + kind + suffix, after the kind is normalised.
std::string MakeClassName(std::string_view kind, std::string_view suffix);
std::string NormalizeKindName(std::string_view kind);
std::string KindAlias(std::string_view shortKind);
