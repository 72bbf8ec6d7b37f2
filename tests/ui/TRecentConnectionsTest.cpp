#include "TestSupport.h"
#include "ULogonOption.h"
#include "ULogonParts.h"
#include "UMysqlDBLogonOption.h"
#include "UPasswordKeyring.h"
#include "URegistryUtils.h"
#include "UiTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A keyring held in memory (no Secret Service runs where the tests do), answering later on the
// event loop as a real one does; it can also be one that is not there.
class TMemoryKeyring : public IPasswordKeyring
{
public:
    explicit TMemoryKeyring(bool available) : m_available(available) {}

    void Store(const QString &key, const QString &password, QObject &context,
               std::function<void(bool stored)> done) override
    {
        QTimer::singleShot(0, &context, [this, key, password, done = std::move(done)] {
            if (m_available)
                Items[key] = password;
            done(m_available);
        });
    }
    void Read(const QString &key, QObject &context,
              std::function<void(std::optional<QString> password)> done) override
    {
        QTimer::singleShot(0, &context, [this, key, done = std::move(done)] {
            const auto item = Items.find(key);
            done(m_available && item != Items.end() ? std::optional(item->second) : std::nullopt);
        });
    }
    void Remove(const QString &key) override { Items.erase(key); }

    std::map<QString, QString> Items;

private:
    bool m_available;
};

const std::string Password = " caf\xC3\xA9 \xF0\x9F\x98\x80 ";

} // namespace

TEST(TRecentConnections, PasswordMovesToTheKeyringOnlyOnceItHoldsIt)
{
    struct Case
    {
        const char *name;
        bool keyringThere;
    };
    for (const Case &item : {Case{"keyring", true}, Case{"no keyring", false}}) {
        SCOPED_TRACE(item.name);
        TMemoryKeyring keyring(item.keyringThere);
        TRecordingDialogs dialogs;
        QComboBox combo;
        TMysqlDBLogonOption option;
        option.Server = "s1";
        option.Port = "3306";
        option.Username = "u1";
        option.Password = Password;
        option.SavePassword = true;
        TRecentConnections recent(combo, option, "", &keyring);
        const std::string entry = std::string("keyring-") + item.name;
        const std::string key = option.GetEntryKey(entry);
        TRegistry::DeleteKey(key);

        recent.Record(entry);
        // Until the keyring answers, the settings file holds no password.
        EXPECT_EQ(TRegistry::ReadString(key, "Password"), "");
        EXPECT_TRUE(keyring.Items.empty());
        QTest::qWait(20);
        if (item.keyringThere) {
            EXPECT_EQ(TRegistry::ReadString(key, "Password"), "");
            EXPECT_TRUE(ReadRegistryBool(key, "PasswordInKeyring", false));
            EXPECT_EQ(keyring.Items[QString::fromStdString(key)].toStdString(), Password);
        } else {
            EXPECT_EQ(TRegistry::ReadString(key, "Password"), ScramblePassword(Password));
            EXPECT_FALSE(ReadRegistryBool(key, "PasswordInKeyring", false));
        }

        // Loaded again, the password arrives when the keyring answers, and only for the entry
        // still chosen.
        std::vector<std::string> read;
        TMysqlDBLogonOption loaded;
        TRecentConnections loading(combo, loaded, "", &keyring);
        loading.OnPasswordRead = [&read](const std::string &password) {
            read.push_back(password);
        };
        ASSERT_TRUE(loading.Load(combo.findText(QString::fromStdString(entry)), dialogs, nullptr));
        EXPECT_EQ(loaded.Password, item.keyringThere ? "" : Password);
        EXPECT_EQ(loaded.PasswordInKeyring, item.keyringThere);
        QTest::qWait(20);
        EXPECT_EQ(loaded.Password, Password);
        EXPECT_EQ(read, item.keyringThere ? std::vector<std::string>{Password}
                                          : std::vector<std::string>{});

        loaded.Password.clear();
        ASSERT_TRUE(loading.Load(combo.findText(QString::fromStdString(entry)), dialogs, nullptr));
        combo.addItem("another");
        combo.setCurrentIndex(combo.count() - 1);
        QTest::qWait(20);
        EXPECT_EQ(read.size(), item.keyringThere ? 1u : 0u) << "another entry was chosen";

        // Kept no longer: out of the keyring too.
        option.SavePassword = false;
        recent.Record(entry);
        QTest::qWait(20);
        EXPECT_TRUE(keyring.Items.empty());
        EXPECT_EQ(TRegistry::ReadString(key, "Password"), "");
        EXPECT_FALSE(ReadRegistryBool(key, "PasswordInKeyring", false));
        EXPECT_TRUE(dialogs.Shown.empty());
        TRegistry::DeleteKey(key);
    }
}

namespace {

// A keyring that answers only when the test says so, and then refuses (a locked or absent
// Secret Service, as QtKeychain reports it).
class TRefusingKeyring : public IPasswordKeyring
{
public:
    void Store(const QString &key, const QString &, QObject &context,
               std::function<void(bool stored)> done) override
    {
        Asked.push_back(key);
        QPointer<QObject> guard(&context);
        m_answers.push_back([guard, done = std::move(done)] {
            if (guard)
                done(false);
        });
    }
    void Read(const QString &, QObject &,
              std::function<void(std::optional<QString> password)> done) override
    {
        done(std::nullopt);
    }
    void Remove(const QString &) override {}

    void Answer()
    {
        for (const std::function<void()> &answer : std::exchange(m_answers, {}))
            answer();
    }

    std::vector<QString> Asked;

private:
    std::vector<std::function<void()>> m_answers;
};

// The bytes of the settings file the recent connections are kept in.
QByteArray settingsFile()
{
    QFile file(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Dravenly").fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The password is offered to the keyring before it is written anywhere: while the keyring is
// asked the settings file never holds it, and when the keyring refuses, the entry keeps it
// scrambled as it always did.
TEST(TRecentConnections, ThePasswordReachesTheSettingsFileOnlyWhenTheKeyringRefusesIt)
{
    TRefusingKeyring keyring;
    TRecordingDialogs dialogs;
    QComboBox combo;
    TMysqlDBLogonOption option;
    option.Server = "refused.example";
    option.Port = "3306";
    option.Username = "u1";
    option.Password = Password;
    option.SavePassword = true;
    TRecentConnections recent(combo, option, "Source", &keyring);
    const std::string entry = "keyring refused";
    const std::string key = option.GetEntryKey(entry);
    TRegistry::DeleteKey(key);
    const QByteArray scrambled = QByteArray::fromStdString(ScramblePassword(Password));

    recent.Record(entry);
    ASSERT_EQ(keyring.Asked.size(), 1u);
    const QByteArray whileAsked = settingsFile();
    EXPECT_TRUE(whileAsked.contains("refused.example")) << "the entry is written";
    EXPECT_FALSE(whileAsked.contains(scrambled)) << "the settings file held the password";
    EXPECT_EQ(TRegistry::ReadString(key, "Password"), "");

    keyring.Answer();
    EXPECT_TRUE(settingsFile().contains(scrambled)) << "refused, the password stays scrambled";
    EXPECT_EQ(TRegistry::ReadString(key, "Password"), ScramblePassword(Password));
    EXPECT_FALSE(ReadRegistryBool(key, "PasswordInKeyring", false));
    TMysqlDBLogonOption loaded;
    TRecentConnections loading(combo, loaded, "Source", &keyring);
    ASSERT_TRUE(loading.Load(combo.findText(QString::fromStdString(entry)), dialogs, nullptr));
    EXPECT_EQ(loaded.Password, Password);
    EXPECT_FALSE(loaded.PasswordInKeyring);

    // Recorded twice before the keyring answers, the entry takes the latest password.
    option.Password = "second";
    recent.Record(entry);
    option.Password = "third";
    recent.Record(entry);
    keyring.Answer();
    EXPECT_EQ(TRegistry::ReadString(key, "Password"), ScramblePassword("third"));
    EXPECT_TRUE(dialogs.Shown.empty());
    TRegistry::DeleteKey(key);
}
