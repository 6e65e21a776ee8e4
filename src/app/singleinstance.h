// One Formhawk window per data folder (for a user, one per desktop: every
// start uses the same folder unless --data-dir names another). The first
// start holds the lock file of its data folder and listens on a local
// socket; a later start finds the lock, asks the first to come to the front
// and ends. A command that rewrites programs.dat holds the same lock without
// listening: a start then ends and says why.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;

// The local servers a window of this data folder may listen on, in the
// order they are tried: a socket beside the lock file and one in the
// temporary folder named after the user and the data folder, for a folder
// whose path is too long for a socket or that cannot hold one.
QStringList instanceServerNames(const QString& dataFolder);

class SingleInstance final : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Start {
        Alone,             // this process is the only instance and may go on
        OtherWindowRaised, // a window runs and has been asked to come to the front
        FolderInUse,       // the lock is held, but no window answers: a command runs
    };
    // Needs no application object, so that a second start ends before any
    // window system is touched; the first then calls startListening() once
    // the application exists (done here already when it does).
    Start checkSingleInstance();
    void startListening();

signals:
    // Another start asked this instance to come to the front.
    void activationRequested();

private:
    void onConnection();

    QString m_dataFolder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
