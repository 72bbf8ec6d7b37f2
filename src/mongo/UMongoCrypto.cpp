/*
 * Wraps OpenSSL for digests, HMAC, PBKDF2 and random bytes, each raising Exception when the
 * library call fails and returning binary results in std::string. TScramHash picks SHA-1 or
 * SHA-256 for the hash-dependent calls. Base64 is coded by hand with the standard alphabet.
 */
#include "UMongoCrypto.h"

#include "UExceptions.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace {

const EVP_MD *digestOf(TScramHash hash)
{
    // Any value other than Sha1 selects SHA-256.
    return hash == TScramHash::Sha1 ? EVP_sha1() : EVP_sha256();
}

std::string digest(const EVP_MD *method, std::string_view data)
{
    // EVP_MAX_MD_SIZE fits every digest; the returned length trims the result: 16 bytes for MD5,
    // 20 for SHA-1, 32 for SHA-256.
    unsigned char output[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), output, &length, method, nullptr) != 1)
        throw Exception("Hash computation failed");
    return std::string(reinterpret_cast<char *>(output), length);
}

const char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of Base64Alphabet; -1 marks any other character, '=' included, which the decoder handles
// before calling this.
int base64Value(char character)
{
    if (character >= 'A' && character <= 'Z')
        return character - 'A';
    if (character >= 'a' && character <= 'z')
        return character - 'a' + 26;
    if (character >= '0' && character <= '9')
        return character - '0' + 52;
    if (character == '+')
        return 62;
    if (character == '/')
        return 63;
    return -1;
}

} // namespace

std::string Md5Digest(std::string_view data)
{
    return digest(EVP_md5(), data);
}

std::string Sha256Digest(std::string_view data)
{
    return digest(EVP_sha256(), data);
}

std::string HashDigest(TScramHash hash, std::string_view data)
{
    return digest(digestOf(hash), data);
}

std::string Hmac(TScramHash hash, std::string_view key, std::string_view message)
{
    unsigned char output[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(digestOf(hash), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char *>(message.data()), message.size(), output,
              &length))
        throw Exception("HMAC computation failed");
    return std::string(reinterpret_cast<char *>(output), length);
}

std::string Pbkdf2(TScramHash hash, std::string_view password, std::string_view salt,
                   int iterations, int length)
{
    // PBKDF2 fills exactly length bytes, so the string is sized up front and written in place.
    std::string output(static_cast<size_t>(length), '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.data()),
                          static_cast<int>(salt.size()), iterations, digestOf(hash), length,
                          reinterpret_cast<unsigned char *>(output.data()))
        != 1)
        throw Exception("PBKDF2 computation failed");
    return output;
}

std::string Base64Encode(std::string_view data)
{
    std::string text;
    // Each 3 bytes, or started group of them, become 4 characters: 4 bytes reserve (4 + 2) / 3 * 4
    // = 8.
    text.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const uint32_t bits = (static_cast<unsigned char>(data[i]) << 16)
                              | (static_cast<unsigned char>(data[i + 1]) << 8)
                              | static_cast<unsigned char>(data[i + 2]);
        text += Base64Alphabet[(bits >> 18) & 63];
        text += Base64Alphabet[(bits >> 12) & 63];
        text += Base64Alphabet[(bits >> 6) & 63];
        text += Base64Alphabet[bits & 63];
    }
    // One or two bytes left over: one byte gives two characters and "==", two give three and "=".
    // For "abcd", "abc" becomes "YWJj" and the tail "d" becomes "ZA==".
    const size_t rest = data.size() - i;
    if (rest > 0) {
        uint32_t bits = static_cast<unsigned char>(data[i]) << 16;
        if (rest == 2)
            bits |= static_cast<unsigned char>(data[i + 1]) << 8;
        text += Base64Alphabet[(bits >> 18) & 63];
        text += Base64Alphabet[(bits >> 12) & 63];
        text += rest == 2 ? Base64Alphabet[(bits >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

bool Base64Decode(std::string_view text, std::string &data)
{
    // The false answers below may leave in data the bytes of groups decoded before the bad one.
    data.clear();
    // Only whole 4-character groups are accepted; empty text decodes to empty data and answers
    // true.
    if (text.size() % 4 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 4) {
        int values[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char character = text[i + static_cast<size_t>(j)];
            // '=' counts as fill only in the third or fourth place of the last group; anywhere
            // else it reaches base64Value and fails.
            if (character == '=' && i + 4 == text.size() && j >= 2) {
                values[j] = 0;
                ++padding;
                continue;
            }
            // A real character after fill, as in "QQ=B", is rejected.
            if (padding > 0)
                return false;
            values[j] = base64Value(character);
            if (values[j] < 0)
                return false;
        }
        const uint32_t bits = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        data += static_cast<char>((bits >> 16) & 0xFF);
        // Two fill characters leave one byte, one leaves two: "QQ==" decodes to the single byte
        // 'A'.
        if (padding < 2)
            data += static_cast<char>((bits >> 8) & 0xFF);
        if (padding < 1)
            data += static_cast<char>(bits & 0xFF);
    }
    return true;
}

std::string RandomBytes(int count)
{
    std::string bytes(static_cast<size_t>(count), '\0');
    // RAND_bytes answers 1 only when it filled all count bytes.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw Exception("No random bytes available");
    return bytes;
}
