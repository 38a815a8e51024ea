#include "tests/support/postgres_server.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <filesystem>

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// A short path: a Unix socket's path is limited to about 100 bytes.
QString MakeFolder() {
    std::string pattern = "/tmp/qv_pg_XXXXXX";
    return ::mkdtemp(pattern.data()) ? QString::fromStdString(pattern) : QString();
}

bool IsRoot() {
    return ::geteuid() == 0;
}

// Hands the folder to the `postgres` user, who runs the server when we are root.
bool GiveToPostgres(const QString& folder, QString* error) {
    const passwd* user = ::getpwnam("postgres");
    if (!user) {
        *error = QStringLiteral("no postgres user to run the server as");
        return false;
    }
    if (::chown(folder.toLocal8Bit().constData(), user->pw_uid, user->pw_gid) != 0) {
        *error = QStringLiteral("the server's folder could not be given to postgres");
        return false;
    }
    return true;
}

}  // namespace

PostgresServer::PostgresServer() : m_strFolder(MakeFolder()) {
    if (m_strFolder.isEmpty()) {
        m_strError = QStringLiteral("no temporary folder");
        return;
    }
    if (!QFile::exists(kBin + QStringLiteral("initdb"))) {
        m_strError = kBin + QStringLiteral("initdb is missing (scripts/setup.sh installs it)");
        return;
    }
    if (IsRoot() && !GiveToPostgres(m_strFolder, &m_strError)) return;
    if (!Run(kBin + QStringLiteral("initdb"), {"-D", m_strFolder + "/data", "-U", "postgres", "-A",
                                               "trust", "-E", "UTF8", "--locale=C", "--no-sync"})) {
        return;
    }
    Start();
}

PostgresServer::~PostgresServer() {
    if (m_bRunning) Stop();
    if (m_strFolder.isEmpty()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_strFolder.toStdString(), ec);
}

QString PostgresServer::Uri() const {
    return QStringLiteral("postgresql:///postgres?host=") + m_strFolder +
           QStringLiteral("&user=postgres");
}

bool PostgresServer::Start() {
    // No TCP port at all; the socket in the test's own folder; no fsync, as
    // the cluster dies with the test.
    const QString options =
        QStringLiteral("-c listen_addresses='' -c fsync=off -c max_connections=60 -k ") +
        m_strFolder;
    m_bRunning = Run(kBin + QStringLiteral("pg_ctl"),
                     {"-D", m_strFolder + "/data", "-l", m_strFolder + "/log", "-w", "-t", "120",
                      "-o", options, "start"});
    return m_bRunning;
}

bool PostgresServer::Stop() {
    const bool stopped = Run(kBin + QStringLiteral("pg_ctl"), {"-D", m_strFolder + "/data", "-m",
                                                               "fast", "-w", "-t", "120", "stop"});
    if (stopped) m_bRunning = false;
    return stopped;
}

bool PostgresServer::Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (IsRoot()) {
        process.start(QStringLiteral("runuser"),
                      QStringList{"-u", "postgres", "--", program} + arguments);
    } else {
        process.start(program, arguments);
    }
    // Bounded only loosely: a busy machine makes a cluster slowly.
    if (process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0) {
        return true;
    }
    QFile log(m_strFolder + QStringLiteral("/log"));
    const QString logText =
        log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    m_strError = QString("%1 failed: %2\n%3")
                     .arg(program, QString::fromLocal8Bit(process.readAll()), logText);
    return false;
}
