/*
 * Scrambles logon passwords with single DES in ECB mode under a key derived from a fixed seed, and
 * stores them as hexadecimal text in registry entries and session-file sections. OpenSSL's legacy
 * provider is loaded once, into a private library context, on the first scramble or unscramble.
 * StoredPassword and PasswordToStore sit between TLogonOption and the cipher: writing always
 * records encrypted UTF-8, while reading honours the stored flags so that older plain or low-byte
 * values still load. Registry key names of connections are encoded so that backslashes and slashes
 * survive as single settings groups.
 */
#include "ULogonOption.h"

#include "UExceptions.h"
#include "UFileUtils.h"
#include "UMyIniFile.h"
#include "URegistryUtils.h"
#include "UStringUtils.h"
#include "USystemUtils.h"
#include "UUtf8.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

namespace {

constexpr size_t DesBlockSize = 8;

// DES lives in OpenSSL 3's legacy provider. It is loaded into a library context of its own so
// that the rest of the process keeps OpenSSL's default algorithm set.
class TDesCipher
{
public:
    // Each step runs only if the one before it worked; a failure leaves m_cipher null, which
    // Transform reports when it is first used.
    TDesCipher()
    {
        m_context = OSSL_LIB_CTX_new();
        if (m_context)
            m_provider = OSSL_PROVIDER_load(m_context, "legacy");
        if (m_provider)
            m_cipher = EVP_CIPHER_fetch(m_context, "DES-ECB", nullptr);
    }
    ~TDesCipher()
    {
        EVP_CIPHER_free(m_cipher);
        if (m_provider)
            OSSL_PROVIDER_unload(m_provider);
        OSSL_LIB_CTX_free(m_context);
    }
    TDesCipher(const TDesCipher &) = delete;
    TDesCipher &operator=(const TDesCipher &) = delete;

    // Encrypts or decrypts whole 8-byte blocks, each on its own (ECB, no padding).
    std::string Transform(std::string_view key, std::string_view data, bool encrypt) const
    {
        if (!m_cipher)
            throw Exception("DES is not available: OpenSSL's legacy provider cannot be loaded");
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipherContext(
            EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
        const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.data());
        if (!cipherContext ||
            EVP_CipherInit_ex2(cipherContext.get(), m_cipher, keyBytes, nullptr, encrypt ? 1 : 0,
                               nullptr) != 1 ||
            EVP_CIPHER_CTX_set_padding(cipherContext.get(), 0) != 1)
            throw Exception("DES cannot be initialised");
        // This leaves room for the input plus one block, the most that update and final together
        // may write.
        std::string result(data.size() + DesBlockSize, '\0');
        int written = 0;
        int finalWritten = 0;
        auto *output = reinterpret_cast<unsigned char *>(result.data());
        // With padding off, input that is not a whole number of blocks makes the final step fail;
        // ScramblePassword pads and UnscramblePassword truncates so that this does not happen.
        if (EVP_CipherUpdate(cipherContext.get(), output, &written,
                             reinterpret_cast<const unsigned char *>(data.data()),
                             static_cast<int>(data.size())) != 1 ||
            EVP_CipherFinal_ex(cipherContext.get(), output + written, &finalWritten) != 1)
            throw Exception("DES cannot transform the data");
        result.resize(static_cast<size_t>(written + finalWritten));
        return result;
    }

private:
    OSSL_LIB_CTX *m_context = nullptr;
    OSSL_PROVIDER *m_provider = nullptr;
    EVP_CIPHER *m_cipher = nullptr;
};

const TDesCipher &desCipher()
{
    // The cipher is built on first use and shared for the rest of the process; C++ makes this
    // initialisation thread-safe.
    static const TDesCipher cipher;
    return cipher;
}

std::string desKey()
{
    // PasswordKeyText gives 32 hex digits, so only the first 8 characters become the key; padding
    // with NUL matters only for a shorter text.
    std::string keyText = PasswordKeyText();
    if (keyText.size() < DesBlockSize)
        keyText.resize(DesBlockSize, '\0');
    return keyText.substr(0, DesBlockSize);
}

// The low byte of each character of UTF-8 text; a byte that starts no valid sequence stands
// for itself.
std::string lowBytesOfCharacters(std::string_view text)
{
    std::string bytes;
    size_t position = 0;
    while (position < text.size()) {
        char32_t codePoint = static_cast<unsigned char>(text[position]);
        const int length = DecodeUtf8(text, position, codePoint);
        // For example, U+00E9, two bytes in UTF-8, gives 0xE9, and U+20AC, three bytes, gives
        // 0xAC.
        bytes += static_cast<char>(codePoint & 0xFF);
        position += length > 0 ? static_cast<size_t>(length) : 1;
    }
    return bytes;
}

// The registry allows "/" inside a key name, QSettings takes it for a group separator. At that
// boundary the "//" that stands for a backslash becomes the registry's other backslash form
// "_$slash$_", and any other "/" (with "%", to keep the mapping reversible) is percent-encoded.
std::string settingsGroupName(std::string_view entryName)
{
    // The '%' is encoded first so that a literal '%2F' in a name becomes '%252F' and is not read
    // back as a slash. For example, 'a//b/c%' becomes 'a_$slash$_b%2Fc%25'.
    std::string name = ReplaceAll(entryName, "%", "%25");
    name = ReplaceAll(name, "//", "_$slash$_");
    return ReplaceAll(name, "/", "%2F");
}

std::string entryNameOfGroup(std::string_view groupName)
{
    // The '%2F' is undone before '%25', so '%252F' yields '%2F' again; '_$slash$_' is left for
    // DecodeEntryName.
    return ReplaceAll(ReplaceAll(groupName, "%2F", "/"), "%25", "%");
}

} // namespace

std::string PasswordKeyText()
{
    std::string wideSeed;
    for (char c : PasswordKeySeed) {
        wideSeed += c;
        wideSeed += '\0';
    }
    // Only the first N bytes of the interleaved form are kept: for a three-character seed 'abc'
    // that is 'a', NUL, 'b'.
    wideSeed.resize(PasswordKeySeed.size());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(wideSeed.data(), wideSeed.size(), digest, &digestLength, EVP_md5(), nullptr) !=
        1)
        throw Exception("MD5 is not available");
    return HexText(std::string_view(reinterpret_cast<const char *>(digest), digestLength));
}

TPasswordEncoding PasswordEncodingOf(std::string_view storedValue)
{
    return SameText(Trim(storedValue), PasswordEncodingUtf8) ? TPasswordEncoding::Utf8
                                                             : TPasswordEncoding::LowBytes;
}

std::string ScramblePassword(std::string_view password, TPasswordEncoding encoding)
{
    // UnscramblePassword strips trailing NULs as block padding, so a final NUL could not be
    // recovered.
    if (!password.empty() && password.back() == '\0')
        throw Exception("Error: the last char is NULL char.");
    std::string bytes = encoding == TPasswordEncoding::Utf8 ? std::string(password)
                                                            : lowBytesOfCharacters(password);
    // The bytes are rounded up to whole DES blocks with NULs: 5 bytes become 8, 8 stay 8, and an
    // empty password stays empty.
    bytes.resize((bytes.size() + DesBlockSize - 1) / DesBlockSize * DesBlockSize, '\0');
    return HexText(desCipher().Transform(desKey(), bytes, true), THexCase::Lower);
}

std::string UnscramblePassword(std::string_view text, TPasswordEncoding encoding)
{
    // An odd last digit is left over.
    std::string bytes;
    if (!AssignHexBytes(bytes, text.substr(0, text.size() - text.size() % 2)))
        throw Exception("Error: not a Hex String");
    // A trailing partial block is dropped, so 20 bytes become 16, since the cipher takes only
    // whole blocks.
    bytes.resize(bytes.size() - bytes.size() % DesBlockSize);
    std::string decrypted = desCipher().Transform(desKey(), bytes, false);
    size_t length = decrypted.size();
    while (length > 0 && decrypted[length - 1] == '\0')
        --length;
    decrypted.resize(length);
    if (encoding == TPasswordEncoding::Utf8)
        return decrypted;
    std::string password;
    // Each byte goes through AppendUtf8 as a character code, which undoes lowBytesOfCharacters for
    // characters below 256.
    for (char byte : decrypted)
        AppendUtf8(password, static_cast<unsigned char>(byte));
    return password;
}

std::string StoredPassword(const std::string &stored, bool encrypted, TPasswordEncoding encoding)
{
    if (!encrypted || stored.empty() || IsPasswordReference(stored))
        return stored;
    return UnscramblePassword(stored, encoding);
}

std::string PasswordToStore(const std::string &password)
{
    if (password.empty() || IsPasswordReference(password))
        return password;
    // The password is always scrambled with the UTF-8 default, matching the 'utf8' encoding key
    // that the writers put beside it.
    return ScramblePassword(password);
}

int LogonTimeoutSeconds(const std::string &name, const std::string &text, int defaultValue)
{
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return defaultValue;
    const std::optional<int> value = TryStrToInt(trimmed);
    // For example, ' 30 ' gives 30, '' gives the default, and '-1' or '2s' throws.
    if (!value || *value < 0)
        throw EConvertError(name + ": '" + text + "' is not a number of seconds (0 or more)");
    return *value;
}

void TLogonOption::LoadFromRegistry(const std::string &name)
{
    ReadRegistryEntry(GetEntryKey(name));
}

void TLogonOption::SaveToRegistry(const std::string &name)
{
    WriteRegistryEntry(GetEntryKey(name));
}

void TLogonOption::LoadFromIni(const std::string &fileName, const std::string &section)
{
    const TMyIniFile ini(ExpandFileName(fileName));
    ReadIniSection(ini, section);
}

void TLogonOption::SaveToIni(const std::string &fileName, const std::string &section)
{
    TMyIniFile ini(fileName);
    WriteIniSection(ini, section);
    ini.UpdateFile();
}

std::string TLogonOption::GetDescription() const
{
    return std::string();
}

std::string TLogonOption::GetEntryKey(const std::string &name) const
{
    // A name 'host\inst' becomes 'host//inst' here and 'host_$slash$_inst' as the group under the
    // list key.
    return GetListKey() + "\\" + settingsGroupName(EncodeEntryName(name));
}

std::string TLogonOption::EncodeEntryName(std::string_view name)
{
    return ReplaceAll(name, "\\", "//");
}

std::string TLogonOption::DecodeEntryName(std::string_view name)
{
    // Both backslash forms, '//' and '_$slash$_', are accepted, since GetEntryKey stores the
    // second.
    return ReplaceAll(ReplaceAll(name, "//", "\\"), "_$slash$_", "\\");
}

void TLogonOption::GetRecentNames(TStringList &list) const
{
    list.Clear();
    const TStringList names = TRegistry::GetKeyNames(GetListKey());
    for (const std::string &name : names) {
        // The LastTime key under the list is skipped, so it is not listed as a connection.
        if (name == "LastTime")
            continue;
        list.Add(DecodeEntryName(entryNameOfGroup(name)));
    }
}

std::string TLogonOption::GetLastName(const std::string &role) const
{
    return ReadRegistryText(GetListKey(), "Last" + role + "Server");
}

void TLogonOption::SetLastName(const std::string &name, const std::string &role) const
{
    TRegistry::WriteString(GetListKey(), "Last" + role + "Server", name);
}

void TLogonOption::MarkPasswordInKeyring(const std::string &name) const
{
    const std::string key = GetEntryKey(name);
    TRegistry::WriteString(key, "Password", "");
    WriteRegistryBool(key, "PasswordInKeyring", true);
}

void TLogonOption::ReadRegistryEntry(const std::string &key)
{
    // The flags are read before the password because decoding it depends on PasswordEncrypted and
    // the stored encoding.
    SavePassword = ReadRegistryBool(key, "Save Password", false);
    PasswordEncrypted = ReadRegistryBool(key, "PasswordEncrypted", false);
    PasswordInKeyring = ReadRegistryBool(key, "PasswordInKeyring", false);
    Password = StoredPassword(ReadRegistryText(key, "Password"), PasswordEncrypted,
                              PasswordEncodingOf(ReadRegistryText(key, "PasswordEncoding")));
}

void TLogonOption::WriteRegistryEntry(const std::string &key) const
{
    WriteRegistryBool(key, "Save Password", SavePassword);
    // The entry is always marked encrypted and UTF-8, since PasswordToStore scrambles with that
    // encoding; references are written as they are and read back unchanged.
    WriteRegistryBool(key, "PasswordEncrypted", true);
    TRegistry::WriteString(key, "PasswordEncoding", PasswordEncodingUtf8);
    TRegistry::WriteString(key, "Password", SavePassword ? PasswordToStore(Password) : "");
    // The scrambled copy is back in the entry until a keyring takes the password again.
    TRegistry::DeleteValue(key, "PasswordInKeyring");
}

void TLogonOption::ReadIniSection(const TMyIniFile &ini, const std::string &section)
{
    // PasswordInKeyring is not read from a section; only registry entries carry it.
    SavePassword = ini.ReadBool(section, "SavePassword", false);
    PasswordEncrypted = ini.ReadBool(section, "PasswordEncrypted", false);
    Password = StoredPassword(ini.ReadString(section, "Password", ""), PasswordEncrypted,
                              PasswordEncodingOf(ini.ReadString(section, "PasswordEncoding", "")));
}

void TLogonOption::WriteIniSection(TMyIniFile &ini, const std::string &section) const
{
    ini.WriteBool(section, "SavePassword", SavePassword);
    ini.WriteBool(section, "PasswordEncrypted", true);
    ini.WriteString(section, "PasswordEncoding", PasswordEncodingUtf8);
    // Unlike the registry entry, the section gets the password whatever SavePassword says.
    ini.WriteString(section, "Password", PasswordToStore(Password));
}
