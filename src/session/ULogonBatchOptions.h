#pragma once

#include "UBatchOptions.h"

class TLogonOption;

// A batch file whose session carries the logons of both sides: creating it writes the current
// logon settings into the session file's sections "SourceDB" and "TargetDB", from which the
// unattended run logs on.
class TLogonBatchOptions : public TBatchOptions
{
public:
    static constexpr const char *SourceSection = "SourceDB";
    static constexpr const char *DestSection = "TargetDB";

    // The variables a session written with PasswordsFromEnvironment names.
    static constexpr const char *SourcePasswordVariable = "TARVELOX_MYSQL_PASSWORD";
    static constexpr const char *DestPasswordVariable = "TARVELOX_MONGO_PASSWORD";

    // Not owned; either may be unset.
    TLogonOption *SourceLogonOption = nullptr;
    TLogonOption *DestLogonOption = nullptr;
    // Write "env:TARVELOX_MYSQL_PASSWORD" and "env:TARVELOX_MONGO_PASSWORD" into the sections
    // instead of the scrambled passwords, so that a scheduled job's files hold no password.
    // (A tunnel's SSH password stays scrambled.)
    bool PasswordsFromEnvironment = false;

    // The logons' own checks first, then the file names.
    bool Validate() override;
    void CreateBatchFile() override;

    // The option's kind ("Mysql", "Mongo"), or empty when it is unset.
    std::string GetSourceTypeName() const;
    std::string GetDestTypeName() const;
    // The option's command-line parameters with its password shown as six asterisks, or empty
    // when it is unset.
    std::string GetSourceParamsText() const;
    std::string GetDestParamsText() const;

    // The parameters of the option as it would write them, with "******" in place of the
    // password, whatever the password holds.
    static std::string ParamsTextWithHiddenPassword(TLogonOption &option);
};
