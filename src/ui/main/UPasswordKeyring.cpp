/*
 * Serves the keyring interface with QtKeychain jobs when built with it. Store and Read turn a
 * job's finished signal into the caller's callback. Without it, Store and Read answer with failure
 * on a later turn of the event loop, and Remove does nothing.
 */
#include "UPasswordKeyring.h"

#include <QObject>
#include <QTimer>

#if TARVELOX_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

// Each job is a child of the context, so it goes with it, and deletes itself once it has
// answered (QtKeychain's auto-delete); its answer is connected through the context.

void TDesktopKeyring::Store(const QString &key, const QString &password, QObject &context,
                            std::function<void(bool stored)> done)
{
#if TARVELOX_HAVE_KEYCHAIN
    auto *job = new QKeychain::WritePasswordJob(ServiceName, &context);
    job->setKey(key);
    job->setTextData(password);
    QObject::connect(job, &QKeychain::Job::finished, &context,
                     [done = std::move(done)](QKeychain::Job *finished) {
                         // Any error code counts as not stored.
                         done(finished->error() == QKeychain::NoError);
                     });
    job->start();
#else
    Q_UNUSED(key);
    Q_UNUSED(password);
    // A zero-delay timer keeps the answer later, as with a real keyring, and tied to the context,
    // so it is dropped if the context goes first.
    QTimer::singleShot(0, &context, [done = std::move(done)] { done(false); });
#endif
}

void TDesktopKeyring::Read(const QString &key, QObject &context,
                           std::function<void(std::optional<QString> password)> done)
{
#if TARVELOX_HAVE_KEYCHAIN
    auto *job = new QKeychain::ReadPasswordJob(ServiceName, &context);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, &context,
                     [done = std::move(done)](QKeychain::Job *finished) {
                         // The cast holds because only this read job's signal is connected here.
                         const auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
                         if (read->error() == QKeychain::NoError)
                             done(read->textData());
                         else
                             done(std::nullopt);
                     });
    job->start();
#else
    Q_UNUSED(key);
    QTimer::singleShot(0, &context, [done = std::move(done)] { done(std::nullopt); });
#endif
}

void TDesktopKeyring::Remove(const QString &key)
{
#if TARVELOX_HAVE_KEYCHAIN
    // The delete job has no context and no callback, so its outcome is never reported.
    auto *job = new QKeychain::DeletePasswordJob(ServiceName);
    job->setKey(key);
    job->start();
#else
    Q_UNUSED(key);
#endif
}
