#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "URegex.h"

#include "UExceptions.h"

void TRegexMatch::Deleter::operator()(pcre2_real_match_data_8 *data) const
{
    pcre2_match_data_free(data);
}

TRegexMatch::TRegexMatch(uint32_t groupCapacity)
    : m_data(pcre2_match_data_create(groupCapacity, nullptr))
{
    if (!m_data)
        throw std::bad_alloc();
}

TRegexMatch::~TRegexMatch() = default;

std::string_view TRegexMatch::Group(int index) const
{
    if (index < 0 || index >= m_groupCount)
        return {};
    const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(m_data.get());
    const PCRE2_SIZE start = ovector[2 * index];
    const PCRE2_SIZE end = ovector[2 * index + 1];
    if (start == PCRE2_UNSET || end < start)
        return {};
    return m_subject.substr(start, end - start);
}

void TRegex::Deleter::operator()(pcre2_real_code_8 *code) const
{
    pcre2_code_free(code);
}

TRegex::TRegex(std::string_view pattern) : m_pattern(pattern)
{
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // Invalid UTF-8 in a subject is then simply not matched instead of failing the match,
    // and the subject is not validated up front on every call.
    m_code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(m_pattern.data()), m_pattern.size(),
                               PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &errorCode, &errorOffset,
                               nullptr));
    if (!m_code) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(errorCode, buffer, sizeof buffer);
        throw EConvertError("Invalid regular expression " + m_pattern + " at " +
                            std::to_string(errorOffset) + ": " +
                            reinterpret_cast<const char *>(buffer));
    }
}

TRegex::~TRegex() = default;
TRegex::TRegex(TRegex &&) noexcept = default;
TRegex &TRegex::operator=(TRegex &&) noexcept = default;

bool TRegex::Match(std::string_view subject, TRegexMatch &match) const
{
    // An empty view may carry no data pointer at all; the library wants a valid one.
    static const char empty[] = "";
    const char *data = subject.data() ? subject.data() : empty;
    const int result = pcre2_match(m_code.get(), reinterpret_cast<PCRE2_SPTR>(data),
                                   subject.size(), 0, 0, match.m_data.get(), nullptr);
    match.m_subject = std::string_view(data, subject.size());
    if (result <= 0) {
        // 0 means the groups did not fit: never the case for our own expressions, but then
        // the groups cannot be trusted either.
        match.m_groupCount = 0;
        return false;
    }
    match.m_groupCount = result;
    return true;
}

void TRegex::Optimise()
{
    if (m_optimised)
        return;
    m_optimised = true;
    // Without JIT support the interpreter is used, with the same results.
    pcre2_jit_compile(m_code.get(), PCRE2_JIT_COMPLETE);
}
