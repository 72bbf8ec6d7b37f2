#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

// The desktop's keyring (Secret Service), where the window keeps the passwords of its recent
// connections when there is one. A keyring answers later: every call returns at once, and its
// answer comes on the window's thread through the callback, which is dropped when the context
// object goes first. Nothing here waits.
class IPasswordKeyring
{
public:
    virtual ~IPasswordKeyring() = default;
    // done(true) once the keyring holds the password; done(false) when there is no keyring
    // or it refused.
    virtual void Store(const QString &key, const QString &password, QObject &context,
                       std::function<void(bool stored)> done) = 0;
    // done(the password), or done(nullopt) when there is no keyring or it has none.
    virtual void Read(const QString &key, QObject &context,
                      std::function<void(std::optional<QString> password)> done) = 0;
    virtual void Remove(const QString &key) = 0;
};

// QtKeychain's jobs under the service name "Tarvelox". Built without QtKeychain, there is no
// keyring: Store answers false and Read nothing, so the passwords stay in the settings file.
class TDesktopKeyring : public IPasswordKeyring
{
public:
    static constexpr const char *ServiceName = "Tarvelox";

    void Store(const QString &key, const QString &password, QObject &context,
               std::function<void(bool stored)> done) override;
    void Read(const QString &key, QObject &context,
              std::function<void(std::optional<QString> password)> done) override;
    void Remove(const QString &key) override;
};
