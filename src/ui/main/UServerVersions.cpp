/*
 * Shortens what each server says about itself into a display name: a regular expression on the
 * source's version string, and a JSON read of the target's buildInfo answer.
 */
#include "UServerVersions.h"

#include "UBsonDocument.h"
#include "UBsonJson.h"
#include "ULog.h"

#include <QRegularExpression>
#include <QString>

std::string SourceServerVersionText(const std::string &serverVersion)
{
    const QString text = QString::fromStdString(serverVersion);
    // Anchored at the start, case-insensitive, capturing the three numbers before "-MariaDB"; the
    // expressions are static, so each is compiled once.
    static const QRegularExpression mariadb(
        QStringLiteral(R"(^(?:5\.5\.5-)?(\d+\.\d+\.\d+)-MariaDB)"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = mariadb.match(text); match.hasMatch())
        return "MariaDB " + match.captured(1).toStdString();
    // Any other string starting with three numbers is MySQL's, so "8.0.36-log" gives "MySQL
    // 8.0.36"; anything else comes back unchanged.
    static const QRegularExpression mysql(QStringLiteral(R"(^(\d+\.\d+\.\d+))"));
    if (const QRegularExpressionMatch match = mysql.match(text); match.hasMatch())
        return "MySQL " + match.captured(1).toStdString();
    return serverVersion;
}

std::string TargetServerVersionText(const std::string &buildInfo)
{
    PBSONDocument info;
    try {
        // Text that is not JSON is logged at debug level and given back as it came.
        info = JsonToBson(buildInfo);
    } catch (const std::exception &error) {
        TLog::GetLogger("Global").Debug(std::string("buildInfo not read: ") + error.what());
        return buildInfo;
    }
    const TVariant &version = info->GetElement("version");
    if (!version.IsString())
        return buildInfo;
    std::string text = "MongoDB " + version.StringValue();
    const TVariant &ferret = info->GetElement("ferretdbVersion");
    // The FerretDB part is added only when that field is a string.
    if (ferret.IsString())
        text += " (FerretDB " + ferret.StringValue() + ")";
    return text;
}
