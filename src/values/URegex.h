#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

// The captured groups of the last successful match. One object is kept per user and reused
// for every match, so matching on the row path allocates nothing once it has warmed up.
class TRegexMatch
{
public:
    // Room for the whole match and up to groupCapacity - 1 groups.
    explicit TRegexMatch(uint32_t groupCapacity = 32);
    ~TRegexMatch();
    TRegexMatch(const TRegexMatch &) = delete;
    TRegexMatch &operator=(const TRegexMatch &) = delete;

    // Group 0 (the whole match) and every group up to the last one that took part in the
    // match; later groups that did not take part are not counted.
    int GroupCount() const { return m_groupCount; }
    // The text of a group; empty for a group that did not take part or is not counted.
    std::string_view Group(int index) const;

private:
    friend class TRegex;
    struct Deleter
    {
        void operator()(pcre2_real_match_data_8 *data) const;
    };
    std::unique_ptr<pcre2_real_match_data_8, Deleter> m_data;
    std::string_view m_subject;
    int m_groupCount = 0;
};

// A regular expression compiled once (UTF-8, case-sensitive, no implicit anchoring) and
// matched many times against byte views.
class TRegex
{
public:
    // Fails with EConvertError when the expression does not compile.
    explicit TRegex(std::string_view pattern);
    ~TRegex();
    TRegex(TRegex &&) noexcept;
    TRegex &operator=(TRegex &&) noexcept;

    const std::string &Pattern() const { return m_pattern; }
    // Searches the subject; on success the match holds the groups (viewing the subject).
    bool Match(std::string_view subject, TRegexMatch &match) const;
    // Compiles to machine code when the platform supports it; worth it for expressions that
    // run once per value. Harmless to call again.
    void Optimise();

private:
    struct Deleter
    {
        void operator()(pcre2_real_code_8 *code) const;
    };
    std::string m_pattern;
    std::unique_ptr<pcre2_real_code_8, Deleter> m_code;
    bool m_optimised = false;
};
