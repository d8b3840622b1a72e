#pragma once
// The label job's record of delivery: what keeps a committed box from staying without its
// label or its audit row when the server or the station dies between the record and the
// print.
//
// * The job's connection commits durably (synchronous_commit on, remote_apply when the server
//   has a synchronous standby), whatever the server's default: a label is printed only for a
//   box that survives a crash or a failover.
// * Each box the job records is pending on the server (vorda_pcp.lote_entrada_entrega, written
//   by a trigger in the box's own transaction); the job's next box confirms it, and an undo
//   removes it. No statement of its own.
// * When some byte of a label reached the printer, the box is written to a local journal
//   (flushed to disk) that survives the station.
// * On a new session of the job's connection (the first job of the process, a reconnect) the
//   terminal's pending boxes of dead sessions are settled: those in the journal are confirmed,
//   the others undone with an audit reason saying the print was interrupted. Only the
//   installation that recorded a box settles it (an id kept beside the journals, carried by
//   the pending record): another machine given the same terminal name has another journal.
//   Appends and the rewrite after settling hold the journal's lock (one file beside it), so
//   two station processes of one machine never lose each other's lines. A box of another
//   session that is still alive is left to it and settled by a later job once it ended (a
//   session the job gave up because its server stopped answering lives on until the server
//   notices; the job's new session ends it when it can, with the login's own rights).

#include "db/connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace labels::entrega {

// Reason kept in the audit row of a box undone because its print was interrupted.
extern const QString kMotivoInterrompida;

// Opens the job's connection like `identity` and sets it up for durable, recorded boxes (again
// after every reconnect).
std::unique_ptr<db::Connection> abreConexaoJob(const QString &name, const db::SessionIdentity &identity);

// Settles the terminal's pending boxes when the connection is on a session it has not
// settled from yet (one round trip then; none otherwise). Returns the messages for the
// operator (boxes undone). Throws the database layer's error.
QStringList reconcilia(db::Connection &c, const QString &nomeTerminal);

// Some byte of box `idLoteEntrada`'s label reached the printer: kept in the journal.
void registraEntregue(db::Connection &c, const QString &nomeTerminal, const QVariant &idLoteEntrada,
                      const QString &numeroCaixa);

// The journal's file for a connection's database and this terminal (tests).
QString arquivoJornal(db::Connection &c, const QString &nomeTerminal);

} // namespace labels::entrega
