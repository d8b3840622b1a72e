#pragma once
// Graphics (GRF) packages: printer command files kept in the database that ZPL layouts recall
// by name. The station shows "&Carregar GRF" when the current order's layouts need packages;
// the package and send dialogs (src/dialogs) let the operator send them to a port. This is
// their widget-free part: the port file, the value lists, the queries and the sending.
//
// Value lists (vorda.clausula_in of the station's session): 88 the current order, 99 the
// layouts of the current order, 1 the selected packages.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace labels {

constexpr int kChaveOrdemGrf = 88;
constexpr int kChaveLayoutsGrf = 99;
constexpr int kChavePacotesGrf = 1;

// The port file "PORT.INI" in the current folder: one line "[PORTA] " + port name.
QString grfPortFilePath();
// The port name (the line from its eighth character, trimmed); false when the file is missing
// or unreadable.
bool readGrfPort(QString &port);
// Replaces the file with "[PORTA] " + port (no line end); false with `error` on failure (the
// old file then stays as it was).
bool writeGrfPort(const QString &port, QString *error = nullptr);

// One item of the current order with its layouts (the station's Q_GRF).
struct GrfOrderItem {
    QVariant idItemTabelaPcp;
    QVariant idTabelaPcp;
    QVariant idLayoutExp;               // the item's layout, else the product material's
    QVariant idLayoutExpSecundario;
    QVariant idLayoutExpReprocesso;
    QVariant idLayoutEtiquetaPallet;
    QVariant layoutPalletHomogeneo;     // the company's pallet layout
    QVariant sequencialProduto;
    QVariant codigoEmpresa;
};

// After a product entry: puts the order under key 88, reads its items (into `items`) and
// answers whether "&Carregar GRF" shows (some layout of the order's items needs a package).
bool carregarGrfVisivel(const QVariant &idTabelaPcp, QVector<GrfOrderItem> &items,
                        const QString &connection = QStringLiteral("Data_Base"));

// "&Carregar GRF": the five layout ids of every item under key 99 (a null id as 0).
void listarLayoutsGrf(const QVector<GrfOrderItem> &items, const QString &connection = QStringLiteral("Data_Base"));

// A package row of the package dialog.
struct GrfPackage {
    int selecionado = 0;
    QVariant idPacoteGrf;
    QString descricao;
};
// A layout listed under key 99.
struct GrfLayout {
    QVariant idLayoutExp;
    QString descricao;
};
// A file row of the send dialog.
struct GrfFile {
    int selecionado = 1;
    QVariant idArquivosGrf;
    QString nomeArquivo;
    QString status;
    QString descricaoPacote;
};

QVector<GrfPackage> pacotesGrf(const QString &connection = QStringLiteral("Data_Base"));
QVector<GrfLayout> layoutsGrf(const QString &connection = QStringLiteral("Data_Base"));
// The packages the layouts under key 99 need (ordered; one entry per layout and package).
QVector<QVariant> pacotesNecessarios(const QString &connection = QStringLiteral("Data_Base"));
// Marks every needed package selected.
void selecionarNecessarios(QVector<GrfPackage> &packages, const QVector<QVariant> &needed);
// Puts the selected packages under key 1 and reads their files.
QVector<GrfFile> arquivosGrf(const QVector<GrfPackage> &packages, const QString &connection = QStringLiteral("Data_Base"));

// Sends the selected files in order to the port; a failed file never stops the others.
// Appends the log lines to `log`, sets each row's status (and clears the selection of the
// ones sent) and records every file sent in vorda_pcp.arquivos_grf_impressao. Port
// "GENERIC" is refused with an error dialog per file. Returns the number of failures.
// `progress` (optional) runs after each file with its index.
int enviarArquivosGrf(QVector<GrfFile> &files, const QString &port, QStringList &log,
                      const QString &connection = QStringLiteral("Data_Base"),
                      const std::function<void(int index)> &progress = {});

} // namespace labels
