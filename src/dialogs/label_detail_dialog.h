#pragma once
// TF_ImpressaoEtiquetasDetalhe: the label detail dialog. The operator identifies one existing
// box by the scanner, by its typed box number, by its pre-label number or by a product code
// (the product's latest box); the dialog shows the box's details, asks for the reversal or
// second-copy reason its caller needs, and closes with OK or Cancel. The reversal commands use
// it with `origemChamada` "ESTORNO_PRODUCAO", the second copy with "NORMAL"; the reversal of
// the last box calls its loader (Edit1Exit) without showing it.
//
// It reads the station's state through the EstadoEstacao it is given (vUtilizaPrePesagem,
// nomeTerminal) and writes its idioma_padrao with the language of the box it loads.

#include "db/query.h"
#include "forms/filter_form.h"
#include "scale/terminal_parameters.h"

#include <QString>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace station {

struct EstadoEstacao;
class TComPort;
class TComDataPacket;

class TF_ImpressaoEtiquetasDetalhe : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasDetalhe(EstadoEstacao &estado, QWidget *parent = nullptr);
    ~TF_ImpressaoEtiquetasDetalhe() override;

    // Fields set by the caller or by the dialog.
    QString origemChamada = QStringLiteral("NORMAL");
    QString v_OrigemEstorno = QStringLiteral("ESTORNO");
    int empresaLinha = 0;
    bool cancelou = false;
    QString DadosEntrada;
    TParametrizacaoPeriferico parametroPeriferico;
    // From the station: the seconds within which the last box may be reversed
    // (LIMITE_TEMPO_ESTORNO_ETIQUETA) and whether the line runs an automated belt.
    qint64 limiteTempoEstorno = 5;
    bool esteiraAutomatizada = false;

    // Controls.
    QToolButton *B_ConfigScanner = nullptr;
    QRadioButton *AdrockRadioButton1 = nullptr;   // "Leitor"
    QRadioButton *AdrockRadioButton2 = nullptr;   // "Manual"
    QCheckBox *CheckBox1 = nullptr;               // "Etiqueta"
    QCheckBox *CheckBox3 = nullptr;               // "Pré-Etiqueta"
    QCheckBox *CheckBox2 = nullptr;               // "Produto"
    QFrame *pnlPreEtiqueta = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit4 = nullptr, *Edit2 = nullptr;
    QToolButton *SpeedButton4 = nullptr, *SpeedButton3 = nullptr, *SpeedButton5 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *ComLed3 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label4 = nullptr, *Label6 = nullptr, *Label8 = nullptr, *Label10 = nullptr, *Label14 = nullptr,
           *Label15 = nullptr, *Label16 = nullptr, *Label18 = nullptr, *Label20 = nullptr;
    QFrame *pnlIDPreEtiqueta = nullptr;
    QLabel *Label33 = nullptr;
    QFrame *pnlMotivoEstorno = nullptr;
    QLineEdit *edtMotivoEstorno = nullptr;
    QToolButton *btnMotivoEstorno = nullptr;
    QLabel *lblMotivoEstorno = nullptr;
    QFrame *pnlMotivoSegundaVia = nullptr;
    QLineEdit *Edit3 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QLabel *Label21 = nullptr;
    QObject *PlayerOK1 = nullptr;                 // the success sound (enabled when its file exists)
    bool somOkHabilitado = false;
    TComPort *ComPortLeitor = nullptr;
    TComDataPacket *DataPacketLeitor = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Ok1 = nullptr, *Cancela1 = nullptr, *ExecutaPesquisa1 = nullptr, *Configurar1 = nullptr;

    // The box found (Q_Etiqueta) and the product's latest box (Q_Produto).
    db::Query Q_Etiqueta;
    db::Query Q_Produto;
    db::Query Q_ParametoCodigoBarras;

    // Handlers.
    void FormShow();
    void FormClose();
    void AdrockRadioButton1Click();
    void AdrockRadioButton2Click();
    void CheckBox1Click();
    void CheckBox3Click();
    void CheckBox2Click();
    // The loader: leaving Edit1 or Edit4, the lookup buttons and "&Executa Pesquisa".
    void Edit1Exit();
    void DataPacketLeitorPacket(const QString &packet);
    void SpeedButton2Click() override;   // OK
    void SpeedButton1Click() override;   // Cancel
    void B_ConfigScannerClick();
    void SpeedButton5Click();            // product search
    void btnMotivoEstornoClick();
    void SpeedButton6Click();
    void Edit2Exit();
    void edtMotivoEstornoExit();
    void Edit3Exit();
    bool FormKeyDown(QKeyEvent *event) override;

    // Clears the box details.
    void LimpaDetalhes();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void mensagem(const QString &texto);
    void preencheDetalhes(const db::Query &q, bool comUsuario);
    void abreEtiqueta(const QString &numero);
    void abrePortaLeitor();
    void tocaSomOk();
    void pintaRadio(QRadioButton *b, bool vermelho);

    EstadoEstacao &m_estado;
    bool m_fechado = false;
};

} // namespace station
