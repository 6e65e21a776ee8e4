#include "app/singleinstance.h"

#include "core/instancelock.h"
#include "core/records/datafile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
const QByteArray RaiseMessage = "raise\n";
const QByteArray Answer = "ok\n";
constexpr int MaxMessage = 64;
// A socket path must fit the 108 bytes of sockaddr_un, its end included.
constexpr qsizetype MaxSocketPath = 100;
} // namespace

QStringList instanceServerNames(const QString& dataFolder) {
    QStringList names;
    const QString folder = QDir(dataFolder).absolutePath();
    const QString beside =
        QDir(folder).filePath(QString::fromLatin1(DataFileName) + QStringLiteral(".socket"));
    if (QFile::encodeName(beside).size() <= MaxSocketPath)
        names << beside;
    // The same folder reached by another path gives the same name.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QByteArray key =
        QCryptographicHash::hash(QFile::encodeName(canonical.isEmpty() ? folder : canonical),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16);
#ifdef Q_OS_UNIX
    const QString user = QString::number(::getuid());
#else
    const QString user = qEnvironmentVariable("USERNAME");
#endif
    names << QDir(QDir::tempPath())
                 .filePath(
                     QStringLiteral("Formhawk-%1-%2.socket").arg(user, QString::fromLatin1(key)));
    return names;
}

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent)
    , m_dataFolder(dataFolder) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Start SingleInstance::checkSingleInstance() {
    m_lock = formhawkLock(m_dataFolder);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            // Another instance runs: ask it to come forward, then end. It
            // may not listen yet when it has only just started. A program
            // that holds the lock only for a moment (a check whether a
            // window runs) lets go of it meanwhile: then this one runs.
            const QStringList names = instanceServerNames(m_dataFolder);
            QLocalSocket socket;
            for (int attempt = 0; attempt < 20; ++attempt) {
                if (m_lock->tryLock(0)) {
                    if (QCoreApplication::instance())
                        startListening();
                    return Start::Alone;
                }
                for (const QString& name : names) {
                    socket.connectToServer(name);
                    if (socket.waitForConnected(100))
                        break;
                }
                if (socket.state() == QLocalSocket::ConnectedState)
                    break;
                QThread::msleep(100);
            }
            if (socket.state() != QLocalSocket::ConnectedState)
                return Start::FolderInUse;
            socket.write(RaiseMessage);
            socket.waitForBytesWritten(1000);
            socket.waitForReadyRead(1000);
            return Start::OtherWindowRaised;
        }
        // The lock cannot be made at all (a folder that cannot be written):
        // run alone.
        return Start::Alone;
    }
    if (QCoreApplication::instance())
        startListening();
    return Start::Alone;
}

void SingleInstance::startListening() {
    if (m_server || !m_lock || !m_lock->isLocked())
        return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    for (const QString& name : instanceServerNames(m_dataFolder)) {
        QLocalServer::removeServer(name); // we hold the lock: any socket is stale
        if (m_server->listen(name)) {
            connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
            return;
        }
    }
}

void SingleInstance::onConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray message = socket->read(MaxMessage);
            if (message == RaiseMessage) {
                socket->write(Answer);
                emit activationRequested();
            }
            socket->disconnectFromServer();
        });
    }
}
