#include "ULogonBatchOptions.h"

#include "ULogonOption.h"
#include "USystemUtils.h"

#include <utility>

namespace {

// Puts the option's password back however the text is made.
class TPasswordSwap
{
public:
    TPasswordSwap(TLogonOption &option, std::string shown)
        : m_option(option), m_password(std::exchange(option.Password, std::move(shown)))
    {}
    ~TPasswordSwap() { m_option.Password = std::move(m_password); }
    TPasswordSwap(const TPasswordSwap &) = delete;
    TPasswordSwap &operator=(const TPasswordSwap &) = delete;

private:
    TLogonOption &m_option;
    std::string m_password;
};

} // namespace

bool TLogonBatchOptions::Validate()
{
    for (TLogonOption *option : {SourceLogonOption, DestLogonOption}) {
        if (option && !option->Validate()) {
            ErrorMessage = option->ErrorMessage;
            return false;
        }
    }
    return TBatchOptions::Validate();
}

void TLogonBatchOptions::CreateBatchFile()
{
    const auto save = [this](TLogonOption *option, const char *section, const char *variable) {
        if (!option)
            return;
        const std::string reference = std::string(PasswordReferencePrefix) + variable;
        const TPasswordSwap swap(*option, PasswordsFromEnvironment ? reference : option->Password);
        option->SaveToIni(SessionFile, section);
    };
    save(SourceLogonOption, SourceSection, SourcePasswordVariable);
    save(DestLogonOption, DestSection, DestPasswordVariable);
    TBatchOptions::CreateBatchFile();
}

std::string TLogonBatchOptions::GetSourceTypeName() const
{
    return SourceLogonOption ? SourceLogonOption->GetTypeName() : std::string();
}

std::string TLogonBatchOptions::GetDestTypeName() const
{
    return DestLogonOption ? DestLogonOption->GetTypeName() : std::string();
}

std::string TLogonBatchOptions::GetSourceParamsText() const
{
    return SourceLogonOption ? ParamsTextWithHiddenPassword(*SourceLogonOption) : std::string();
}

std::string TLogonBatchOptions::GetDestParamsText() const
{
    return DestLogonOption ? ParamsTextWithHiddenPassword(*DestLogonOption) : std::string();
}

// Replacing the password before the text is made, rather than cutting it out of the text
// afterwards, hides all of it: a password may hold quotes, or a user name may look like a
// password parameter.
std::string TLogonBatchOptions::ParamsTextWithHiddenPassword(TLogonOption &option)
{
    const TPasswordSwap swap(option, "******");
    return option.GetParamsText();
}
