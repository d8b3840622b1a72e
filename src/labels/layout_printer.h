#pragma once
// Label layouts: turning a label request into printer text and sending it.
//
// Record-and-field layouts: every field becomes an SQL column expression wrapped around the
// layout's data query, so the database formats and pads every value; each record is one
// line of the print file "etiqueta_<box>", which is then delivered to the port. Template
// layouts: the stored printer text of the terminal's resolution with "<<COLUMN>>" and
// "<<UNICODE COLUMN>>" placeholders, filled once per row of the data query.
//
// Nothing here touches a window: the label job passes the connection to use (its own) and
// its message and undo steps. The layout SQL is data kept by the plant's administrators and
// runs as stored; every value of the request is bound as a parameter.

#include "core/abort.h"
#include "labels/label_parameters.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {
class Result;
}

namespace labels {

// The label job's steps that layout printing uses.
class LabelJobSteps {
public:
    virtual ~LabelJobSteps() = default;
    // The standard message window with the error sound; returns when the operator closed it.
    virtual void MostraMensagem(const QString &texto, int tamanhoFonte) = 0;
    // Undoes the recorded box of the label with a reason ("02-...", "03-...", "04-...").
    virtual void DesfazEtiqueta(const QString &motivo) = 0;
    // Some byte of the label reached the printer port: from now on the label counts as
    // delivered and its box is never undone.
    virtual void EtiquetaEntregue() {}
};

// Raised by ImprimeLayout after its message when the layout does not exist: the job ends.
class LayoutNotFound : public station::SilentAbort {
public:
    const char *what() const noexcept override { return "Layout not found"; }
};

// One field of a record-and-field layout with its record's order and FIXO.
struct LayoutField {
    QString tipo;                 // "V", "U" or anything else (constant)
    QString conteudo;
    QVariant formato;
    QVariant tamanho;
    QVariant eliminaEspacoVazio;
    int ordemRegistro = 0;
    QVariant fixo;
};

// The field in columns `first` to `first` + 6 of a result row: TIPO, CONTEUDO, FORMATO,
// TAMANHO, ELIMINA_ESPACO_VAZIO, the record's ORDEM and FIXO.
LayoutField layoutFieldOf(const db::Result &rows, int row, int first);

// The column expression of a field, or an empty text when the field is left out (a column of
// a data type other than number, date-time or text). Sets `unicode` for a "U" field. Throws
// station::Error when the data query has no such column.
QString MontaColunaCampo(const LayoutField &field, const db::Result &dataQuery, bool &unicode);

// A layout as the label job holds it between boxes: the layout row's columns the print step
// uses and its fields in print order, with the fingerprint the server compares
// (vorda_pcp.grava_caixa_etiqueta).
struct LayoutLido {
    QString impressao;
    QString descricao;
    QString sql;
    int ativo = 0;
    bool modelo = false;   // a template layout (NOVO_LAYOUT 1)
    QVector<LayoutField> fields;
    QStringList modelos;   // a template layout's texts for resolution codes "1", "2" and "3"

};

// The rendered rows of a record-and-field layout.
struct RecordFieldLabel {
    int rows = 0;
    bool unicode = false;
    QStringList lines;   // print-file lines (trimmed), every row's lines in order
    QString text;        // unicode mode: the whole text
    QString noRowsMessage;   // the operator's message when there was no row
};

// Binds the request's values, opens the data query, builds and opens the label query.
// Throws on any error (the caller shows the general layout error).
RecordFieldLabel renderRecordField(const QString &connection, double idLayout, const QString &sql,
                                   const LabelValues &values);

// Fills a template layout for every row of its data query and hands each filled text to
// `perLabel`. Errors are raised as station::Error with the operator's message (database
// errors pass unchanged). Returns the number of rows.
// One template filled with one row of its data query: "<<COLUMN>>" and "<<UNICODE COLUMN>>"
// for every column whose placeholder occurs in the exact case the column is reported in,
// each occurrence replaced ignoring letter case.
QString fillTemplateRow(const QString &templ, const db::Result &data, int row);

// `resolution` ("1", "2", "3") replaces the terminal's resolution code when not empty;
// `lido` (when given) is the layout already read: its data query and texts are not read again.
int fillTemplate(const TParametrosEtiquetaList &list, double idLayout, const QString &connection,
                 const std::function<void(const QString &text)> &perLabel, const QString &resolution = QString(),
                 const LayoutLido *lido = nullptr);

// What printing a template layout did: the rows of its data query (-1 until they were read),
// the non-blank texts sent, and whether the error it raised came from the printer port.
struct TemplateOutcome {
    int linhas = -1;
    int textos = 0;
    bool falhaEnvio = false;
};

// Prints a template layout: fills it per row, sends each text with EnviarImpressora and
// records the layout's use (best effort, see RegistraUsoLayoutBreve). Returns true; raises the
// message to show on any problem. `entregue` (when given) runs once, as soon as a byte
// reached the port; `outcome` (when given) tells what was done.
// `resolution` and `lido` as for fillTemplate.
bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList &list, const QString &porta, double idLayout,
                         const QString &connection = QStringLiteral("Data_Base"),
                         const std::function<void()> &entregue = {}, TemplateOutcome *outcome = nullptr,
                         const QString &resolution = QString(), const LayoutLido *lido = nullptr);

// Records a layout's use (the date and user of its last print) as bookkeeping that never
// fails a label: it waits at most labels/bookkeeping_lock_timeout_ms for a locked layout row
// (default 500) and reports a failure (a locked row, a layout deleted meanwhile, a lost
// server) only as false. Runs outside a transaction.
bool RegistraUsoLayoutBreve(const QString &connection, double idLayout);
// The lock wait of that bookkeeping, in milliseconds.
int bookkeepingLockTimeoutMs();

// The operator's message for a label that has nothing to send (a print file of empty lines,
// a blank text): the label is not printed and its box is undone.
QString mensagemEtiquetaVazia(double idLayout);


// The printing of the layouts of one label request (a step of the label job).
class LayoutPrinter {
public:
    LayoutPrinter(const QString &connection, const LabelValues &values, LabelJobSteps &steps);

    // The primary layout as the box's record statement already read it, a record-and-field
    // layout's use recorded there (or given up): the print step reads nothing more about it
    // (a template layout, its data query; `resolucao`: the terminal's printer resolution code
    // read with it, empty: read it at the print). Null: that statement found no such layout.
    void usaPrimarioLido(const LayoutLido *layout, const QString &resolucao = QString())
    {
        m_primarioLido = true;
        m_primario = layout;
        m_resolucao = resolucao;
    }

    // Prints the primary (false) or secondary (true) layout; see the class comment of the
    // label job. Throws LayoutNotFound when the layout does not exist.
    bool ImprimeLayout(bool secundario);

    // Outcome of the print steps so far (the job's etiquetaImpressa).
    bool etiquetaImpressa = false;
    // Some byte of this request's labels reached the port (also in a step that then failed):
    // the label counts as delivered, its box stays.
    bool entregue = false;
    // Unicode mode of the layout being printed; cleared after every step.
    bool Impressaodll = false;

private:
    // `fields`: the layout's fields when already read (null: read them while rendering).
    bool printRecordField(double id, const QString &descricao, const QString &sql, int ativo,
                          const QVector<LayoutField> *fields);
    bool printTemplate(const QString &sql, double id, const LayoutLido *lido = nullptr);
    void marcaEntregue();

    QString m_connection;
    const LabelValues &m_values;
    LabelJobSteps &m_steps;
    bool m_primarioLido = false;
    const LayoutLido *m_primario = nullptr;
    QString m_resolucao;
};

// What a layout sends to a printer for a request, without a printer: one entry per label
// (record-and-field: the print-file text joined in the code page + CR LF, or the unicode
// text in UTF-8 + CR LF; template: each filled text in UTF-8 + CR LF, blank ones left out).
// Does not record the layout's use. Throws station::Error with the operator's message.
struct RenderedLayout {
    QString descricao;
    bool templateLayout = false;
    QStringList lines;             // record-and-field: the print-file lines
    QList<QByteArray> labels;
};
RenderedLayout renderLayout(const QString &connection, double idLayout, const LabelValues &values,
                            const QString &resolution = QString());

// The message text of any exception (station, database or other).
QString errorText(const std::exception &e);

} // namespace labels
