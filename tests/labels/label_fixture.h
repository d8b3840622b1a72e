/*
 * Builds the label tests' fixture: a test database with the station's login role and company 1,
 * and the station's data module connected as that role. lit and nv turn values into SQL literals,
 * and layout and fields insert layouts and their records and fields by building SQL text.
 * boxRequest fills the standard box request, and RecordingSteps captures the job's messages and
 * undo reasons. LabelDatabase must outlive every use of base(), and its destructor closes the data
 * module before the database goes.
 */
#pragma once
// A test database with the station's connection open, and helpers that store layouts.

#include "db/connection.h"
#include "db/data_module.h"
#include "labels/label_job.h"
#include "labels/layout_printer.h"
#include "support/test_database.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace labeltest {

// Turns a value into an SQL literal: null or invalid becomes NULL, anything else becomes quoted
// text with single quotes doubled, so it's becomes 'it''s'.
inline QString lit(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    QString s = v.toString();
    s.replace('\'', "''");
    return '\'' + s + '\'';
}

// "~" is null.
inline QVariant nv(const QString &s)
{
    // Lets the field rows below mark a null cell with "~", since a split string has no null of its
    // own.
    return s == QLatin1String("~") ? QVariant() : QVariant(s);
}

// The label job tests' box: product 1001 (501) on order 41 item 42, lot 1, layout 20, checked,
// recorded and printed at `port` by terminal TERMINALTESTE; the job draws its number.
inline labels::TEtiqueta boxRequest(const QString &port)
{
    labels::TEtiqueta e;
    e.geraLoteEntrada = true;
    e.validaTesteira = true;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.origemProcessoLinha = QStringLiteral("P");
    e.operacaoProcessoTela = QStringLiteral("PR");
    e.sequencialProduto = 501;
    e.codigoProduto = QStringLiteral("1001");
    e.unidadeMedidaProduto = QStringLiteral("K");
    e.portaImpressora = port;
    e.qtdPC = 5;
    e.validaTara = true;
    e.tara = 0.5;
    e.validaPeso = true;
    e.pesoLiquido = 10.25;
    e.pesoBruto = 10.75;
    e.dataProducao = QDateTime::currentDateTime();
    e.dataImpressa = QDateTime::currentDateTime();
    // The validity date lies 30 days after the local clock, so the expiry check passes unless a
    // test moves it.
    e.dataValidade = QDateTime::currentDateTime().addDays(30);
    e.numeroLote = 1;
    e.idParametroLote = 1;
    e.idTabelaPcp = 41;
    e.idItemTabelaPcp = 42;
    e.idLinhaProducao = 1;
    e.codigoEmpresa = 1;
    e.nomeTerminal = QStringLiteral("TERMINALTESTE");
    e.idLayoutImpressao = 20;
    return e;
}

// Records the label job's messages and undo reasons.
struct RecordingSteps : labels::LabelJobSteps {
    // messages and fonts grow together, so index i of each belongs to the same MostraMensagem
    // call.
    QStringList messages;
    QList<int> fonts;
    QStringList undone;
    void MostraMensagem(const QString &texto, int tamanhoFonte) override
    {
        messages << texto;
        fonts << tamanhoFonte;
    }
    void DesfazEtiqueta(const QString &motivo) override { undone << motivo; }
};

class LabelDatabase {
public:
    LabelDatabase()
    {
        // Set before the database and data module are built, so both see the role name and the
        // terminal name.
        qputenv("STATION_DATABASE_ROLE", "vorda_user");
        // TERMINALTESTE is the station name the graphics tests expect in their log rows.
        qputenv("ClientName", "TERMINALTESTE");
        m_db = std::make_unique<testsupport::TestDatabase>();
        // The station connects with this login; the tests expect it, upper-cased, as the user in
        // log rows and layout use.
        m_db->ensureLoginRole("teste_etiqueta", "segredo");
        // on conflict do nothing keeps this insert harmless when company 1 is already there.
        m_db->exec("insert into vorda_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Teste') "
                   "on conflict do nothing");
        m_dm = std::make_unique<station::TDataModule_Library>();
        // The data module's connection is opened as the login role; base() and scalar() use it, so
        // those queries run with that role's rights, while exec goes through the TestDatabase.
        m_dm->Database1().openWith(m_db->conninfoAs("teste_etiqueta", "segredo"));
    }
    ~LabelDatabase()
    {
        // Explicit order: the data module's connection is closed before the test database it
        // points at is torn down.
        m_dm.reset();
        m_db.reset();
    }

    testsupport::TestDatabase &db() { return *m_db; }
    db::Connection &base() { return m_dm->Database1(); }
    void exec(const QString &sql) { m_db->exec(sql); }

    // With only the id and query given, the layout is stored active (1), not new (0), with all
    // three label texts NULL.
    void layout(int id, const QString &sql, int novo = 0, int ativo = 1, const QVariant &t203 = {},
                const QVariant &t300 = {}, const QVariant &t600 = {})
    {
        // The chained arg calls fill %1 to %8 in order: id, quoted description ("Layout 20" for id
        // 20), quoted query, ativo, novo, then the three quoted texts.
        exec(QStringLiteral("insert into vorda_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout, "
                            "layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi) values (%1, %2, %3, %4, %5, %6, %7, %8)")
                 .arg(id).arg(lit(QStringLiteral("Layout %1").arg(id)), lit(sql)).arg(ativo).arg(novo)
                 .arg(lit(t203), lit(t300), lit(t600)));
    }

    // "record¦fixo¦tipo¦conteudo¦formato¦tamanho¦elimina" with "~" for null.
    void fields(int layoutId, const QStringList &rows)
    {
        // order counts fields across all rows, not per record, so each field gets a unique id of
        // layoutId*1000+order and that position.
        int order = 0;
        QSet<int> records;
        for (const QString &row : rows) {
            // Cells are separated by U+00A6, the broken bar, so commas and spaces can appear in a
            // field's content.
            const QStringList p = row.split(QChar(0xA6));
            const int rec = p[0].toInt();
            // Record id is layoutId*100 plus the record number: layout 20, record 1 gives 2001,
            // and its first field gets 20001, the ids the layout-change tests edit.
            const int recId = layoutId * 100 + rec;
            // A record's row is inserted with its first field only; later fields of the same
            // record reuse recId.
            if (!records.contains(rec)) {
                records.insert(rec);
                exec(QStringLiteral("insert into vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) "
                                    "values (%1, %2, %3, %4)").arg(recId).arg(layoutId).arg(rec).arg(p[1] == "~" ? "NULL" : p[1]));
            }
            ++order;
            // tipo is always quoted; conteudo and formato become NULL through "~"; tamanho and
            // elimina go in unquoted as numbers, or NULL for "~".
            exec(QStringLiteral("insert into vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, "
                                "tipo, conteudo, formato, tamanho, elimina_espaco_vazio) values (%1, %2, %3, %4, %5, %6, %7, %8)")
                     .arg(layoutId * 1000 + order).arg(recId).arg(order)
                     .arg(lit(p[2]), lit(nv(p[3])), lit(nv(p[4])), p[5] == "~" ? "NULL" : p[5], p[6] == "~" ? "NULL" : p[6]));
        }
    }

    // Reads the first cell of the result through the station's connection, not the TestDatabase.
    QVariant scalar(const QString &sql) { return base().exec(sql).value(0, 0); }

private:
    // Declared before m_dm, and the destructor resets m_dm first anyway, so the connection never
    // outlives the database.
    std::unique_ptr<testsupport::TestDatabase> m_db;
    std::unique_ptr<station::TDataModule_Library> m_dm;
};

} // namespace labeltest
