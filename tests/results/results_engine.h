// The two engines the results database runs on, for tables of cases that
// run once on each: SQLite in a temporary folder, and a PostgreSQL server the
// test starts itself on a Unix socket.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "results/results_location.h"
#include "tests/support/postgres_server.h"

enum class Engine { kSqlite, kPostgres };

inline std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::kSqlite ? "Sqlite" : "Postgres";
}

// A fresh, empty database on one engine.
class EngineDatabase {
public:
    explicit EngineDatabase(Engine engine) : m_engine(engine) {
        if (engine == Engine::kPostgres) m_pServer = std::make_unique<PostgresServer>();
    }

    // Empty when it is ready; otherwise what went wrong.
    QString Trouble() const {
        if (!m_dir.isValid()) return QStringLiteral("no temporary folder");
        if (m_pServer && !m_pServer->IsRunning()) return m_pServer->Error();
        return {};
    }
    QString Text() const {
        return m_engine == Engine::kSqlite
                   ? QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("results.sqlite"))
                   : m_pServer->Uri();
    }
    ResultsLocation Location() const { return ParseResultsLocation(Text()).location; }
    QString SqlitePath() const { return m_dir.filePath(QStringLiteral("results.sqlite")); }
    const QTemporaryDir& Dir() const { return m_dir; }
    PostgresServer* Server() { return m_pServer.get(); }
    Engine Kind() const { return m_engine; }

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    std::unique_ptr<PostgresServer> m_pServer;
};
