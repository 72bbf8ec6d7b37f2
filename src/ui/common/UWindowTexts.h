#pragma once

#include <QString>
#include <QtGlobal>

#include <string>

// Texts the window shows that are not written in it: counts, and the engine's messages.

class QCoreApplication;

// Installs the program's own translation of English (the singular forms of the texts that
// count: "1 document", not "1 documents") into the application, which owns it. Without it Qt
// shows a "%n" text the same for every count. A translation into another language, installed
// afterwards, takes precedence over it.
void InstallProgramTranslations(QCoreApplication &application);

// The translation of a counting text (marked for translators with QT_TRANSLATE_N_NOOP, "%n"
// standing for the count): the count picks the plural form as tr(text, nullptr, n) does, also
// for counts beyond the range of int.
QString TranslateCount(const char *context, const char *text, qint64 count);

// The engine's texts (a run's lines and labels, its errors, a session's description) as the
// window shows them. The engine writes English, into its log files as into its exceptions, and
// knows nothing of Qt; the window translates what it shows through a catalogue of the engine's
// fixed texts (context "TEngineTexts" of the translation template, made from the engine's
// sources by scripts/engine-texts), keeping their variable parts (names, numbers, a server's
// own words). Each line of a text of several lines is translated on its own, and so is each
// part of a line the engine joins with four blanks (a progress label:
// "12 records / 40 records    Elapsed: ...    Remaining: ..."); blanks around a part, and a
// full stop or comma after it, stay beside its translation. A variable part that is itself a catalogued sentence (a
// tunnel's failure inside a logon's) is translated too; one of a single word may be a name and
// stays. Text the catalogue does not hold is shown as it is.
QString EngineText(const QString &text);
QString EngineText(const std::string &text);
QString EngineText(const char *text);
// Whether the catalogue holds the text, line by line and part by part as EngineText reads it.
bool IsCatalogued(const QString &text);
