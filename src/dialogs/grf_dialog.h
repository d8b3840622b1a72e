#pragma once
// TF_ImpressaoEtiquetaInternaGRF: the graphics packages of the current order's layouts,
// opened by the station's "&Carregar GRF". The packages the listed layouts need come
// selected; "&Arquivos" lists their files in the send dialog, "&Porta" chooses the port.

#include "forms/single_form.h"
#include "labels/graphics_packages.h"

class QTabWidget;
class QTableWidget;

namespace station {

class TF_ImpressaoEtiquetaInternaGRF : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaInternaGRF(QWidget *parent = nullptr);

    QToolButton *btnConfirmar = nullptr;
    QToolButton *btnPorta = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabPacotes = nullptr;
    QWidget *TabLayouts = nullptr;
    QTableWidget *GridPacotes = nullptr;
    QTableWidget *GridLayouts = nullptr;
    QToolButton *b_SelecionarTodos = nullptr;
    QToolButton *b_DesmarcarTodos = nullptr;
    QToolButton *b_InverterSelecao = nullptr;

    // Q_Grf (in memory), Q_Layout and Q_GrfItem (the file list the send dialog works on).
    QVector<labels::GrfPackage> Q_Grf;
    QVector<labels::GrfLayout> Q_Layout;
    QVector<labels::GrfFile> Q_GrfItem;

    void FormShow() override;
    void B_SairClick() override;
    virtual void btnConfirmarClick();
    virtual void btnPortaClick();
    virtual void b_SelecionarTodosClick();
    virtual void b_DesmarcarTodosClick();
    virtual void b_InverterSelecaoClick();

private:
    void showPackages();
};

// "&Carregar GRF" of the station: lists the five layouts of every item of the order (the rows
// of Q_GRF, from labels::carregarGrfVisivel) under key 99 and shows the package dialog.
void btnCarregarGRFClick(QWidget *parent, const QVector<labels::GrfOrderItem> &Q_GRF);

} // namespace station
