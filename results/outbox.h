// Runs' records that could not be stored yet, one file a run named by its
// id, in QuorvaneDataFolder()/outbox (or a folder given). Each file appears
// only whole; a record leaves the outbox once the store holds it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Outbox {
public:
    Outbox();
    explicit Outbox(QString folder) : m_strFolder(std::move(folder)) {}

    const QString& Folder() const { return m_strFolder; }
    // Keeps a run's record document; false (and `error`) when it could not.
    bool Keep(const QString& runId, const QByteArray& document, QString* error) const;
    // The records waiting, by path, in the order they were kept.
    QStringList Waiting() const;
    bool Remove(const QString& path) const;

private:
    QString m_strFolder;
};
