// A PostgreSQL server of the test's own: made with initdb in a fresh
// temporary folder, listening on a Unix socket there and on no TCP port,
// stopped and removed with the object. Run as the `postgres` user when the
// test runs as root, as initdb refuses root.
#pragma once

#include <QString>

class PostgresServer {
public:
    PostgresServer();  // makes the cluster and starts it
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool IsRunning() const { return m_bRunning; }
    // What went wrong, with the server's log: for a failure message.
    const QString& Error() const { return m_strError; }
    // The connection URI of its database, without a password (trust on the socket).
    QString Uri() const;

    bool Stop();
    bool Start();

private:
    bool Run(const QString& program, const QStringList& arguments);

    QString m_strFolder;
    QString m_strError;
    bool m_bRunning = false;
};
