#pragma once

#include "UObject.h"

#include <string>

class TMyIniFile;

// Every piece of a conversion's description: saves itself into one INI section and reads
// itself back. A session is a fixed list of these.
class TDataConvertModel : public TObject
{
public:
    virtual void SaveToIni(const std::string &fileName, const std::string &section) = 0;
    // A missing key takes its default.
    virtual void LoadFromIni(const std::string &fileName, const std::string &section) = 0;
    // True when every persisted value equals the other's; false for a model of another class.
    virtual bool SameAs(const TDataConvertModel &other) const = 0;
    // Refreshes what is derived from the live databases rather than stored.
    virtual void Prepare() {}
    virtual std::string Describe() const;
};

// Reading and writing of the models' values in the session files' forms: integers as decimal
// text, booleans as "1" and "0" (read back as true for any non-zero number).
namespace ModelIni {
std::string FullPath(const std::string &fileName);
} // namespace ModelIni
