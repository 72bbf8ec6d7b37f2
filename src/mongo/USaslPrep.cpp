/*
 * Applies the SASLprep profile to UTF-8 text through ICU's stringprep. Text made only of printable
 * ASCII is copied unchanged. Anything else is checked as UTF-8, converted to UTF-16, prepared by
 * the RFC 4013 profile and converted back, and any ICU failure gives false.
 */
#include "USaslPrep.h"

#include "UUtf8.h"

#include <unicode/usprep.h>

#include <memory>

namespace {

struct TProfileCloser
{
    void operator()(UStringPrepProfile *profile) const { usprep_close(profile); }
};

} // namespace

bool SaslPrep(std::string_view text, std::string &prepared)
{
    // Printable ASCII is left as it is by every step of the profile.
    bool plain = true;
    // A byte of 0x80 or more falls outside this range whether char is signed or not, so any
    // non-ASCII text leaves the fast path.
    for (const char character : text)
        if (character < 0x20 || character > 0x7E)
            plain = false;
    if (plain) {
        prepared.assign(text);
        return true;
    }
    if (!IsValidUtf8(text))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UStringPrepProfile, TProfileCloser> profile(
        usprep_openByType(USPREP_RFC4013_SASLPREP, &status));
    if (U_FAILURE(status))
        return false;
    const std::u16string source = Utf8ToUtf16(text);
    // The buffer holds 4 units per source unit plus 16; a result that needs more makes ICU report
    // a failure, and false is returned.
    std::u16string target(source.size() * 4 + 16, u'\0');
    const int32_t length =
        usprep_prepare(profile.get(), reinterpret_cast<const UChar *>(source.data()),
                       static_cast<int32_t>(source.size()),
                       reinterpret_cast<UChar *>(target.data()),
                       static_cast<int32_t>(target.size()), USPREP_DEFAULT, nullptr, &status);
    if (U_FAILURE(status))
        return false;
    target.resize(static_cast<size_t>(length));
    prepared = Utf16ToUtf8(target);
    return true;
}
