/*
 * Reads and writes the GRF port file, fills the value lists in vorda.clausula_in and runs the
 * queries that read them, and sends the chosen files to a port. The lists tie the calls together,
 * so their order matters: carregarGrfVisivel fills key 88 and reads it; listarLayoutsGrf fills key
 * 99, which layoutsGrf and pacotesNecessarios then read; arquivosGrf fills key 1 from the selected
 * packages and reads their files. enviarArquivosGrf then works only on the file rows it is given,
 * and records each file it sends through the same named connection.
 */
#include "labels/graphics_packages.h"

#include "core/error.h"
#include "core/prompts.h"
#include "core/text.h"
#include "db/connection.h"
#include "db/u_vorda.h"
#include "labels/layout_printer.h"
#include "labels/printer_output.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace labels {

namespace {

// An invalid QVariant and a null one both count as null.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Reads the order ids under key 88, taking the item's layout or else its material's. The LEFT
// JOINs keep items that have no material or no company parameters; the ordering puts the first
// order's first item first.
const QString kGrf = QStringLiteral(
    "/*PRG# 4902*/ SELECT i.id_item_tabela_pcp, i.id_tabela_pcp,"
    "       COALESCE(i.id_layout_exp, m.id_layout_exp) AS id_layout_exp,"
    "       i.id_layout_exp_secundario, i.id_layout_exp_reprocesso, i.id_layout_etiqueta_pallet,"
    "       pa.layout_pallet_homogeneo, i.sequencial_produto, lp.codigo_empresa"
    "  FROM vorda_pcp.item_tabela_pcp i"
    "  JOIN vorda_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp"
    "  JOIN vorda_pcp.linha_producao lp ON lp.id_linha_producao = t.id_linha_producao"
    "  LEFT JOIN vorda_pcp.parametros pa ON pa.codigo_empresa = lp.codigo_empresa"
    "  JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto"
    "  LEFT JOIN vorda_mat.material m ON m.codigo_material = p.codigo_material"
    " WHERE i.id_tabela_pcp IN (SELECT numero FROM vorda.clausula_in WHERE chave = 88)"
    " ORDER BY i.id_tabela_pcp, i.id_item_tabela_pcp");

// Finds the distinct layouts among the order's four layout columns that have a GRF entry whose
// package row exists. It uses the item's own id_layout_exp, not kGrf's fallback to the material.
const QString kCarregaGrf = QStringLiteral(
    "/*PRG# 4902*/ SELECT DISTINCT g.id_layout_exp"
    "  FROM vorda_ven.layout_exp_grf g"
    "  JOIN vorda_pcp.pacote_grf pg ON pg.id_pacote_grf = g.id_pacote_grf"
    " WHERE g.id_layout_exp IN (SELECT unnest(ARRAY[i.id_layout_exp, i.id_layout_exp_secundario,"
    "                                               i.id_layout_exp_reprocesso, i.id_layout_etiqueta_pallet])"
    "                             FROM vorda_pcp.item_tabela_pcp i WHERE i.id_tabela_pcp = :id_tabela_pcp)"
    " ORDER BY g.id_layout_exp");

} // namespace

QString grfPortFilePath()
{
    // Depends on the process's current folder at the time of the call, so a change of folder
    // points at another file.
    return QDir::current().absoluteFilePath(QStringLiteral("PORT.INI"));
}

bool readGrfPort(QString &port)
{
    QFile f(grfPortFilePath());
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    // Only the first line is read; trimming drops the line end and the blank after "[PORTA]", so
    // "[PORTA] LPT1\n" gives "LPT1".
    QString line = QString::fromLocal8Bit(f.readLine());
    port = txt::trim(txt::copy(line, 8, line.size()));
    return true;
}

bool writeGrfPort(const QString &port, QString *error)
{
    QSaveFile f(grfPortFilePath());
    // QSaveFile writes to a temporary file and only commit() replaces the old one, so a failure at
    // open, write or commit leaves the old file untouched.
    if (!f.open(QIODevice::WriteOnly) || f.write((QStringLiteral("[PORTA] ") + port).toLocal8Bit()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool carregarGrfVisivel(const QVariant &idTabelaPcp, QVector<GrfOrderItem> &items, const QString &connection)
{
    // Clearing the key first leaves only this order in the list, so kGrf reads no earlier order's
    // items.
    station::ApagaClausulaIn(kChaveOrdemGrf, connection);
    station::InsereClausulaIn(kChaveOrdemGrf, idTabelaPcp, connection);
    const db::Result r = db::Connection::named(connection).execPrepared(kGrf);
    items.clear();
    for (int i = 0; i < r.rowCount(); ++i) {
        GrfOrderItem it;
        it.idItemTabelaPcp = r.value(i, 0);
        it.idTabelaPcp = r.value(i, 1);
        it.idLayoutExp = r.value(i, 2);
        it.idLayoutExpSecundario = r.value(i, 3);
        it.idLayoutExpReprocesso = r.value(i, 4);
        it.idLayoutEtiquetaPallet = r.value(i, 5);
        it.layoutPalletHomogeneo = r.value(i, 6);
        it.sequencialProduto = r.value(i, 7);
        it.codigoEmpresa = r.value(i, 8);
        items.append(it);
    }
    // With no items the layout query is skipped and the button stays hidden.
    if (items.isEmpty())
        return false;
    // The first item's order is the one just put under key 88.
    const db::Result layouts = db::Connection::named(connection).execPrepared(
        kCarregaGrf, {{QStringLiteral("id_tabela_pcp"), items.first().idTabelaPcp}});
    return !layouts.isEmpty();
}

void listarLayoutsGrf(const QVector<GrfOrderItem> &items, const QString &connection)
{
    station::ApagaClausulaIn(kChaveLayoutsGrf, connection);
    for (const GrfOrderItem &it : items)
        for (const QVariant &id : {it.idLayoutExp, it.idLayoutExpSecundario, it.idLayoutExpReprocesso,
                                   it.idLayoutEtiquetaPallet, it.layoutPalletHomogeneo})
            station::InsereClausulaIn(kChaveLayoutsGrf, isNull(id) ? QVariant(0) : id, connection);
}

QVector<GrfPackage> pacotesGrf(const QString &connection)
{
    const db::Result r = db::Connection::named(connection).execPrepared(QStringLiteral(
        "/*PRG# 4902*/ SELECT 0 AS selecionado, id_pacote_grf, descricao FROM vorda_pcp.pacote_grf ORDER BY id_pacote_grf"));
    QVector<GrfPackage> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out.append({0, r.value(i, 1), r.value(i, 2).toString()});
    return out;
}

QVector<GrfLayout> layoutsGrf(const QString &connection)
{
    const db::Result r = db::Connection::named(connection).execPrepared(QStringLiteral(
        "/*PRG# 4902*/ SELECT id_layout_exp, descricao FROM vorda_ven.layout_exp"
        " WHERE id_layout_exp IN (SELECT numero FROM vorda.clausula_in WHERE chave = 99) ORDER BY id_layout_exp"));
    QVector<GrfLayout> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out.append({r.value(i, 0), r.value(i, 1).toString()});
    return out;
}

QVector<QVariant> pacotesNecessarios(const QString &connection)
{
    const db::Result r = db::Connection::named(connection).execPrepared(QStringLiteral(
        "/*PRG# 4902*/ SELECT id_pacote_grf FROM vorda_ven.layout_exp_grf"
        " WHERE id_layout_exp IN (SELECT numero FROM vorda.clausula_in WHERE chave = 99) ORDER BY id_pacote_grf"));
    QVector<QVariant> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out.append(r.value(i, 0));
    return out;
}

// Ids are compared as integers; a package already selected is never cleared here, so this only
// adds selections.
void selecionarNecessarios(QVector<GrfPackage> &packages, const QVector<QVariant> &needed)
{
    for (GrfPackage &p : packages)
        for (const QVariant &id : needed)
            if (p.idPacoteGrf.toLongLong() == id.toLongLong())
                p.selecionado = 1;
}

QVector<GrfFile> arquivosGrf(const QVector<GrfPackage> &packages, const QString &connection)
{
    // Only rows with selecionado == 1 go under key 1; with none selected the query returns no
    // files.
    station::ApagaClausulaIn(kChavePacotesGrf, connection);
    for (const GrfPackage &p : packages)
        if (p.selecionado == 1)
            station::InsereClausulaIn(kChavePacotesGrf, p.idPacoteGrf, connection);
    const db::Result r = db::Connection::named(connection).execPrepared(QStringLiteral(
        "/*PRG# 4902*/ SELECT 1 AS selecionado, a.id_arquivos_grf, a.nome_arquivo, rpad(' ', 254) AS status,"
        "       p.descricao AS descricao_pacote"
        "  FROM vorda_pcp.arquivos_grf a JOIN vorda_pcp.pacote_grf p ON p.id_pacote_grf = a.id_pacote_grf"
        " WHERE a.id_pacote_grf IN (SELECT numero FROM vorda.clausula_in WHERE chave = 1)"
        " ORDER BY a.id_pacote_grf, a.id_arquivos_grf"));
    QVector<GrfFile> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out.append({1, r.value(i, 1), r.value(i, 2).toString(), r.value(i, 3).toString(), r.value(i, 4).toString()});
    return out;
}

int enviarArquivosGrf(QVector<GrfFile> &files, const QString &port, QStringList &log, const QString &connection,
                      const std::function<void(int index)> &progress)
{
    db::Connection &c = db::Connection::named(connection);
    int failures = 0;
    for (int index = 0; index < files.size(); ++index) {
        GrfFile &f = files[index];
        if (f.selecionado != 1)
            continue;
        // The destructor reports progress on every way out of a selected file's iteration: the
        // continue after an open failure, a caught exception, or a normal end. Unselected files
        // are skipped before it exists, so they report nothing.
        struct Progress {
            const std::function<void(int)> &fn;
            int index;
            ~Progress()
            {
                if (fn)
                    fn(index);
            }
        } reportProgress{progress, index};
        // Logs the line, marks the row "Falhou" and counts it; the row stays selected, so a later
        // call tries it again.
        const auto fail = [&](const QString &line) {
            log << line;
            f.status = QStringLiteral("Falhou");
            ++failures;
        };
        try {
            // Throwing here lands in the catch below, so each selected file shows its own dialog
            // and counts as one failure.
            if (port == QLatin1String("GENERIC")) {
                const QString m = QStringLiteral("Porta inválida! (") + port + QStringLiteral(")");
                station::showError(m);
                throw station::Error(m);
            }
            const db::Result content = c.execPrepared(
                QStringLiteral("/*PRG# 4902*/ SELECT arquivo FROM vorda_pcp.arquivos_grf WHERE id_arquivos_grf = :id_arquivos_grf"),
                {{QStringLiteral("id_arquivos_grf"), f.idArquivosGrf}});
            // A missing file row sends an empty byte array instead of failing.
            const QByteArray bytes = content.isEmpty() ? QByteArray() : content.value(0, 0).toString().toUtf8();
            if (portRoute(port, PortUse::GraphicsFile) == PortRoute::SystemPrinter) {
                QString error;
                if (!cupsJob(QString(), bytes, false, &error))
                    throw station::Error(error);
            } else {
                PortWriter w;
                if (!w.open(portDevicePath(port, PortUse::GraphicsFile))) {
                    fail(QStringLiteral("FALHA: Acesso Negado. Arquivo ") + f.nomeArquivo);
                    continue;
                }
                // If the write failed, its error stands whatever close() returns. If the write
                // succeeded, close()'s error is taken when close fails, and the error is cleared
                // when close succeeds.
                const bool written = w.write(bytes);
                QString error = w.errorString();
                if (!w.close() && written)
                    error = w.errorString();
                else if (written)
                    error.clear();
                if (!error.isEmpty())
                    throw station::Error(error);
            }
            // The row counts as sent before the record is written. If the insert or its commit
            // throws, the catch marks it "Falhou" and counts it, but it stays unselected and the
            // log holds both lines.
            log << QStringLiteral("SUCESSO: Arquivo ") + f.nomeArquivo + QStringLiteral(" OK!");
            f.selecionado = 0;
            f.status = QStringLiteral("Enviado com sucesso!");
            db::Transaction t(c);
            c.execPrepared(QStringLiteral(
                "/*PRG# 4902*/ INSERT INTO vorda_pcp.arquivos_grf_impressao (id_arquivos_grf_impressao, id_arquivos_grf,"
                "   descricao_pacote, nome_arquivo, data_impressao, usuario_impressao, estacao_trabalho, porta_impressao)"
                " VALUES (nextval('vorda_pcp.sq_arquivos_grf_impressao'), :id_arquivos_grf, :descricao_pacote, :nome_arquivo,"
                "   LOCALTIMESTAMP(0), btrim(upper(session_user)), :estacao_trabalho, :porta_impressao)"),
                {{QStringLiteral("id_arquivos_grf"), f.idArquivosGrf},
                 {QStringLiteral("descricao_pacote"), f.descricaoPacote},
                 {QStringLiteral("nome_arquivo"), f.nomeArquivo},
                 {QStringLiteral("estacao_trabalho"), station::NomeEstacao()},
                 {QStringLiteral("porta_impressao"), port}});
            t.commit();
        } catch (const std::exception &e) {
            fail(QStringLiteral("FALHA: ") + errorText(e) + QStringLiteral(". Arquivo ") + f.nomeArquivo);
        }
    }
    // Files that were not selected never count as failures.
    return failures;
}

} // namespace labels
