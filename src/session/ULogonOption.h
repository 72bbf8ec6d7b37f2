#pragma once

#include "UObject.h"
#include "UStringList.h"

#include <string>
#include <string_view>

class TMyIniFile;

// The fixed text the password key is derived from. Session files and registry entries written
// by one build are only readable by a build with the same seed.
inline constexpr std::string_view PasswordKeySeed = "52817";

// The key text: the MD5 digest of the first N bytes of the UTF-16LE form of the seed (N being
// the seed's length in characters), as 32 upper-case hexadecimal digits.
std::string PasswordKeyText();

// How the characters of a password became the bytes that were scrambled. Files and entries
// written before UTF-8 kept only the low byte of each character; they carry no encoding key
// and still load. Everything written now is UTF-8 and says so with the key "PasswordEncoding"
// (and "SSHPasswordEncoding") set to "utf8" beside "PasswordEncrypted".
enum class TPasswordEncoding
{
    LowBytes,
    Utf8,
};
inline constexpr const char *PasswordEncodingUtf8 = "utf8";
// The encoding a stored "...Encoding" value names: "utf8" (any case), else the old form.
TPasswordEncoding PasswordEncodingOf(std::string_view storedValue);

// Stored passwords are DES-encrypted (ECB, key from PasswordKeyText) and written as lower-case
// hexadecimal. With Utf8 every character survives; with LowBytes only the low byte of each
// character does, as files written before UTF-8 had it.
// Fails with "Error: the last char is NULL char." for a password ending in NUL.
std::string ScramblePassword(std::string_view password,
                             TPasswordEncoding encoding = TPasswordEncoding::Utf8);
// Fails with "Error: not a Hex String" for a text with a non-hexadecimal character.
std::string UnscramblePassword(std::string_view text,
                               TPasswordEncoding encoding = TPasswordEncoding::Utf8);

// A stored password as the logon options hold it: a reference "env:NAME" stays as it is (hex
// digits hold no ":", so it cannot be a scrambled text), a scrambled text is unscrambled, any
// other text is taken as it stands.
std::string StoredPassword(const std::string &stored, bool encrypted, TPasswordEncoding encoding);
// What a logon option writes for its password: the reference as it is, else the scrambled
// form (empty for an empty password).
std::string PasswordToStore(const std::string &password);

// A time-out of a logon in seconds: a whole number from 0 up, or the default for an empty
// text; anything else fails with EConvertError naming the setting and its text.
int LogonTimeoutSeconds(const std::string &name, const std::string &text, int defaultValue);

// Base of the logon options of both sides: the password with its scrambling, the
// recent-connection list in the registry, a section of a session file and the command line.
class TLogonOption : public TObject
{
public:
    std::string Password;
    bool SavePassword = false;
    bool PasswordEncrypted = false;
    // Set while loading a recent connection whose password the desktop's keyring keeps (the
    // entry then holds none); the window reads it from there.
    bool PasswordInKeyring = false;
    std::string ErrorMessage;

    virtual std::string GetListKey() const = 0;
    virtual bool Validate() = 0;
    virtual void LoadFromRegistry(const std::string &name);
    virtual void SaveToRegistry(const std::string &name);
    virtual void LoadFromIni(const std::string &fileName, const std::string &section);
    virtual void SaveToIni(const std::string &fileName, const std::string &section);
    virtual std::string GetTypeName() const = 0;
    virtual void LoadFromParams(const TStringList &params) = 0;
    virtual std::string GetParamsText() const = 0;
    virtual std::string GetDescription() const;

    std::string GetEntryKey(const std::string &name) const;
    static std::string EncodeEntryName(std::string_view name);
    static std::string DecodeEntryName(std::string_view name);
    // The names of the stored connections, in the order the registry gives them.
    void GetRecentNames(TStringList &list) const;
    // role is "Source", "Dest" or empty.
    std::string GetLastName(const std::string &role) const;
    void SetLastName(const std::string &name, const std::string &role) const;
    // Once the desktop's keyring holds the password of a stored connection, the entry drops
    // its scrambled copy and says where the password is. Saving the entry again undoes it.
    void MarkPasswordInKeyring(const std::string &name) const;

protected:
    // Each class of the chain reads and writes its own values after those of its base, so that
    // an entry or section holds them in the order of the chain.
    virtual void ReadRegistryEntry(const std::string &key);
    virtual void WriteRegistryEntry(const std::string &key) const;
    virtual void ReadIniSection(const TMyIniFile &ini, const std::string &section);
    virtual void WriteIniSection(TMyIniFile &ini, const std::string &section) const;
};
