/*
 * Builds a dialog that finds one box by its label, shows that box's details (product, production
 * date, quantity, serial number, weights, lot, user), and lets OK close it with mrOk once a lookup
 * has succeeded and the reason that origemChamada calls for is valid. A box is named by a label
 * number (Edit1), a pre-label number (Edit4) or a product code (Edit2), which loads the product's
 * latest box and writes its number into Edit1. In Leitor mode the codes come as packets from a
 * serial scanner; in Manual mode they are typed and looked up when the field is left, on "...", on
 * F9 or from the menu. Each successful lookup enables SpeedButton2, and each failed one disables
 * it. FormShow resets everything on every non-spontaneous show, and FormClose closes the port
 * once, from done() or from the destructor.
 */
#include "dialogs/label_detail_dialog.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "core/text.h"
#include "db/u_vorda.h"
#include "forms/control_events.h"
#include "forms/guard.h"
#include "forms/modal_result.h"
#include "forms/search_dialog.h"
#include "platform/com_data_packet.h"
#include "platform/com_port.h"
#include "platform/sound.h"
#include "scale/port_routines.h"
#include "rules/reversal_rules.h"
#include "rules/station_rules.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

namespace {

// Creates a child widget that its parent owns and gives it an object name, so the widget can later
// be found by that name.
template <class T>
T *make(const char *name, QWidget *parent)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A white base marks a field that takes input. The application's button colour greys the field
// out. Whether the field is read-only is set on its own by escrevivel, so each caller pairs the
// two calls.
void pinta(QLineEdit *e, bool branco)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Base, branco ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
    e->setPalette(p);
}

// Changes only whether the field is read-only; its colour and focus policy are left to the caller.
void escrevivel(QLineEdit *e, bool sim)
{
    e->setReadOnly(!sim);
}

// A reason id as typed: a whole number or nothing.
bool motivoExiste(const QString &table, const QString &column, const QString &texto)
{
    // Text that is not a whole number, such as "12a", fails here before any query is run.
    qint64 id = 0;
    if (!txt::tryStrToInt(texto, id))
        return false;
    // The reason exists when looking the id up in its own column gives a non-null value. For
    // example "12" is searched as 12 in the given column.
    return !BuscaValor(table, column, column, QString::number(id)).isNull();
}

// Gives an empty description without querying for empty text, for "0" or for text that is not a
// number. Otherwise it gives the DESCRICAO of the row whose id column equals the number, so "7"
// looks up id 7.
QString descricaoMotivo(const QString &table, const QString &column, const QString &texto)
{
    qint64 id = 0;
    if (texto.trimmed().isEmpty() || texto.trimmed() == QLatin1String("0") || !txt::tryStrToInt(texto, id))
        return {};
    return BuscaValor(table, QStringLiteral("DESCRICAO"), column, QString::number(id)).toString();
}

} // namespace

TF_ImpressaoEtiquetasDetalhe::TF_ImpressaoEtiquetasDetalhe(EstadoEstacao &estado, QWidget *parent)
    : TFilter5(parent), m_estado(estado)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes da Etiqueta"));
    // The company is read once, when the dialog is built; FormShow's parameters and the packet
    // path's IMPRIME_EMPRESA query both use it.
    empresaLinha = EmpresaAtual();
    SpeedButton2->setText(QStringLiteral("<F5> &OK"));
    SpeedButton1->setText(QStringLiteral("<F4> &Cancel"));
    // The button sits on the tool bar, so FormShow shows and hides it through its QAction and not
    // through the widget.
    B_ConfigScanner = addToolButton(QStringLiteral("B_ConfigScanner"), QStringLiteral("<F8> Configurar"));
    QFont f = font();
    f.setPointSize(11);
    setFont(f);

    QWidget *c = clientArea();
    auto *v = new QVBoxLayout(c);
    v->setContentsMargins(10, 8, 10, 8);

    // Reading options and the three ways to name the box.
    auto *opcoes = new QHBoxLayout;
    AdrockRadioButton1 = make<QRadioButton>("AdrockRadioButton1", c);
    AdrockRadioButton1->setText(QStringLiteral("Leitor"));
    AdrockRadioButton2 = make<QRadioButton>("AdrockRadioButton2", c);
    AdrockRadioButton2->setText(QStringLiteral("Manual"));
    // Auto-exclusion is turned off, so the clicked handlers and FormShow set both radios
    // themselves; this lets the code leave Leitor unchecked and disabled while Manual is checked.
    for (QRadioButton *r : {AdrockRadioButton1, AdrockRadioButton2})
        r->setAutoExclusive(false);
    // A round status dot: green while the scanner port is connected, red otherwise, set by
    // abrePortaLeitor and B_ConfigScannerClick.
    ComLed3 = make<QLabel>("ComLed3", c);
    ComLed3->setFixedSize(18, 18);
    opcoes->addWidget(AdrockRadioButton1);
    opcoes->addWidget(AdrockRadioButton2);
    opcoes->addStretch(1);
    opcoes->addWidget(ComLed3);
    v->addLayout(opcoes);

    auto *g = new QGridLayout;
    CheckBox1 = make<QCheckBox>("CheckBox1", c);
    CheckBox1->setText(QStringLiteral("Etiqueta"));
    Edit1 = make<QLineEdit>("Edit1", c);
    SpeedButton4 = make<QToolButton>("SpeedButton4", c);
    g->addWidget(CheckBox1, 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(SpeedButton4, 0, 2);
    // The pre-label row is shown only when the station uses pre-weighing or an automated conveyor
    // (FormShow step 3).
    pnlPreEtiqueta = make<QFrame>("pnlPreEtiqueta", c);
    auto *hp = new QHBoxLayout(pnlPreEtiqueta);
    hp->setContentsMargins(0, 0, 0, 0);
    CheckBox3 = make<QCheckBox>("CheckBox3", pnlPreEtiqueta);
    CheckBox3->setText(QStringLiteral("Pré-Etiqueta"));
    Edit4 = make<QLineEdit>("Edit4", pnlPreEtiqueta);
    SpeedButton3 = make<QToolButton>("SpeedButton3", pnlPreEtiqueta);
    hp->addWidget(CheckBox3);
    hp->addWidget(Edit4, 1);
    hp->addWidget(SpeedButton3);
    g->addWidget(pnlPreEtiqueta, 1, 0, 1, 3);
    CheckBox2 = make<QCheckBox>("CheckBox2", c);
    CheckBox2->setText(QStringLiteral("Produto"));
    Edit2 = make<QLineEdit>("Edit2", c);
    SpeedButton5 = make<QToolButton>("SpeedButton5", c);
    g->addWidget(CheckBox2, 2, 0);
    g->addWidget(Edit2, 2, 1);
    g->addWidget(SpeedButton5, 2, 2);
    Label1 = make<QLabel>("Label1", c);
    g->addWidget(Label1, 3, 1, 1, 2);
    // With NoFocus, clicking "..." does not take focus from the field, so the field's exit handler
    // does not fire; the button's own handler runs the lookup instead.
    for (QToolButton *b : {SpeedButton4, SpeedButton3, SpeedButton5}) {
        b->setText(QStringLiteral("..."));
        b->setFocusPolicy(Qt::NoFocus);
    }
    v->addLayout(g);

    // The box's details.
    GroupBox1 = make<QGroupBox>("GroupBox1", c);
    GroupBox1->setTitle(QStringLiteral("Detalhes da Etiqueta"));
    auto *d = new QFormLayout(GroupBox1);
    // l is a reference to the member pointer, so each call both creates the bold value label and
    // stores it in that member.
    auto detalhe = [&](QLabel *&l, const char *name, const QString &titulo) {
        l = make<QLabel>(name, GroupBox1);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        d->addRow(titulo, l);
    };
    detalhe(Label4, "Label4", QStringLiteral("Produto"));
    detalhe(Label6, "Label6", QStringLiteral("Data de Produção"));
    detalhe(Label8, "Label8", QStringLiteral("Quantidade"));
    detalhe(Label10, "Label10", QStringLiteral("Número de Série"));
    detalhe(Label14, "Label14", QStringLiteral("Peso Bruto"));
    detalhe(Label15, "Label15", QStringLiteral("Tara"));
    detalhe(Label16, "Label16", QStringLiteral("Peso Líquido"));
    detalhe(Label18, "Label18", QStringLiteral("Lote"));
    detalhe(Label20, "Label20", QStringLiteral("Usuário"));
    // Hidden until a pre-label lookup returns a non-null ID_PRE_ETIQUETA; CheckBox1Click and
    // CheckBox2Click hide it again.
    pnlIDPreEtiqueta = make<QFrame>("pnlIDPreEtiqueta", GroupBox1);
    auto *hi = new QHBoxLayout(pnlIDPreEtiqueta);
    hi->setContentsMargins(0, 0, 0, 0);
    hi->addWidget(new QLabel(QStringLiteral("ID Pré-Etiqueta"), pnlIDPreEtiqueta));
    Label33 = make<QLabel>("Label33", pnlIDPreEtiqueta);
    hi->addWidget(Label33, 1);
    d->addRow(pnlIDPreEtiqueta);
    pnlIDPreEtiqueta->hide();
    v->addWidget(GroupBox1);

    // The two reason panels.
    auto motivo = [&](QFrame *&painel, const char *nomePainel, const QString &titulo, QLineEdit *&campo,
                      const char *nomeCampo, QToolButton *&botao, const char *nomeBotao, QLabel *&descricao,
                      const char *nomeDescricao) {
        // Each reason panel holds a caption, an id field at most 90 px wide, a "..." search button
        // and a description label that takes the rest of the width.
        painel = make<QFrame>(nomePainel, c);
        auto *h = new QHBoxLayout(painel);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(titulo, painel));
        campo = make<QLineEdit>(nomeCampo, painel);
        campo->setMaximumWidth(90);
        botao = make<QToolButton>(nomeBotao, painel);
        botao->setText(QStringLiteral("..."));
        botao->setFocusPolicy(Qt::NoFocus);
        descricao = make<QLabel>(nomeDescricao, painel);
        h->addWidget(campo);
        h->addWidget(botao);
        h->addWidget(descricao, 1);
        v->addWidget(painel);
    };
    // The reversal reason (edtMotivoEstorno) and the other reason (Edit3) share one layout;
    // FormShow shows at most one of the two panels, chosen by origemChamada.
    motivo(pnlMotivoEstorno, "pnlMotivoEstorno", QStringLiteral("Motivo Estorno"), edtMotivoEstorno,
           "edtMotivoEstorno", btnMotivoEstorno, "btnMotivoEstorno", lblMotivoEstorno, "lblMotivoEstorno");
    motivo(pnlMotivoSegundaVia, "pnlMotivoSegundaVia", QStringLiteral("Motivo"), Edit3, "Edit3", SpeedButton6,
           "SpeedButton6", Label21, "Label21");

    PlayerOK1 = new QObject(this);
    PlayerOK1->setObjectName(QStringLiteral("PlayerOK1"));
    // COM1 at 9600 baud are only the starting values; FormShow passes the port to AbrePortaLeitor
    // together with the terminal's parameters.
    ComPortLeitor = new TComPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    ComPortLeitor->setBaudRate(9600);
    ComPortLeitor->setPort(QStringLiteral("COM1"));
    DataPacketLeitor = new TComDataPacket(this);
    DataPacketLeitor->setObjectName(QStringLiteral("DataPacketLeitor"));
    // Each packet is handled under guard, the same wrapper that every button and key handler in
    // this dialog uses.
    DataPacketLeitor->OnPacket = [this](QObject *, const QString &packet) {
        guard(this, [this, packet] { DataPacketLeitorPacket(packet); });
    };

    // The pop-up menu of the fields and its keys.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Ok and Cancela stay in the menu but hidden, so the menu shows only the search and Configurar
    // entries.
    Ok1 = PopupMenu1->addAction(QStringLiteral("Ok"));
    Ok1->setObjectName(QStringLiteral("Ok1"));
    Ok1->setVisible(false);
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setVisible(false);
    ExecutaPesquisa1 = PopupMenu1->addAction(QStringLiteral("&Executa Pesquisa"));
    ExecutaPesquisa1->setObjectName(QStringLiteral("ExecutaPesquisa1"));
    Configurar1 = PopupMenu1->addAction(QStringLiteral("Configurar"));
    Configurar1->setObjectName(QStringLiteral("Configurar1"));
    connect(ExecutaPesquisa1, &QAction::triggered, this, guarded(this, [this] { Edit1Exit(); }));
    // Configurar runs the OK command when OK is enabled, the same as the F8 key in FormKeyDown.
    connect(Configurar1, &QAction::triggered, this, guarded(this, [this] {
                if (SpeedButton2->isEnabled())
                    SpeedButton2Click();
            }));
    // The five fields share one menu, which pops up at the right-click position of whichever field
    // asked for it.
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, edtMotivoEstorno}) {
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this,
                [this, e](const QPoint &p) { PopupMenu1->popup(e->mapToGlobal(p)); });
    }

    // The SQL is set once; each lookup then closes the query, sets its parameters and opens it
    // again.
    Q_Etiqueta.setSql(reversal_sql::Q_Etiqueta);
    Q_Produto.setSql(reversal_sql::Q_ProdutoUltimaCaixa);
    Q_ParametoCodigoBarras.setSql(reversal_sql::Q_ParametoCodigoBarras);

    // Because auto-exclusion is off, a click checks this radio and unchecks the other by hand
    // before running the mode's handler.
    connect(AdrockRadioButton1, &QRadioButton::clicked, this, guarded(this, [this] {
                AdrockRadioButton1->setChecked(true);
                AdrockRadioButton2->setChecked(false);
                AdrockRadioButton1Click();
            }));
    connect(AdrockRadioButton2, &QRadioButton::clicked, this, guarded(this, [this] {
                AdrockRadioButton2->setChecked(true);
                AdrockRadioButton1->setChecked(false);
                AdrockRadioButton2Click();
            }));
    connect(CheckBox1, &QCheckBox::clicked, this, guarded(this, [this] { CheckBox1Click(); }));
    connect(CheckBox3, &QCheckBox::clicked, this, guarded(this, [this] { CheckBox3Click(); }));
    connect(CheckBox2, &QCheckBox::clicked, this, guarded(this, [this] { CheckBox2Click(); }));
    connect(SpeedButton4, &QToolButton::clicked, this, guarded(this, [this] { Edit1Exit(); }));
    connect(SpeedButton3, &QToolButton::clicked, this, guarded(this, [this] { Edit1Exit(); }));
    connect(SpeedButton5, &QToolButton::clicked, this, guarded(this, [this] { SpeedButton5Click(); }));
    connect(btnMotivoEstorno, &QToolButton::clicked, this, guarded(this, [this] { btnMotivoEstornoClick(); }));
    connect(SpeedButton6, &QToolButton::clicked, this, guarded(this, [this] { SpeedButton6Click(); }));
    connect(B_ConfigScanner, &QToolButton::clicked, this, guarded(this, [this] { B_ConfigScannerClick(); }));
    // Edit1 and Edit4 both run Edit1Exit, which reads Edit4 when Pré-Etiqueta is ticked and Edit1
    // otherwise.
    onExit(Edit1, [this] { Edit1Exit(); });
    onExit(Edit4, [this] { Edit1Exit(); });
    onExit(Edit2, [this] { Edit2Exit(); });
    onExit(edtMotivoEstorno, [this] { edtMotivoEstornoExit(); });
    onExit(Edit3, [this] { Edit3Exit(); });
    for (QRadioButton *r : {AdrockRadioButton1, AdrockRadioButton2}) {
        // A radio's text turns red while it has focus and black again when focus leaves it.
        onEnter(r, [this, r] { pintaRadio(r, true); });
        onExit(r, [this, r] { pintaRadio(r, false); });
    }
    // These are the starting ticks only; FormShow may switch to Manual when the reader is not
    // serial.
    AdrockRadioButton1->setChecked(true);
    CheckBox1->setChecked(true);
    resize(640, 560);
}

TF_ImpressaoEtiquetasDetalhe::~TF_ImpressaoEtiquetasDetalhe()
{
    // Exceptions are swallowed because a destructor must not throw. If done() has already run
    // FormClose, m_fechado makes this call do nothing.
    try {
        FormClose();
    } catch (...) {
    }
}

void TF_ImpressaoEtiquetasDetalhe::pintaRadio(QRadioButton *b, bool vermelho)
{
    b->setStyleSheet(vermelho ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
}

void TF_ImpressaoEtiquetasDetalhe::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    // Shows that come from the window system, such as restoring a minimised window, are
    // spontaneous, so they do not reset the fields or reopen the port; only shows that the program
    // triggers run FormShow.
    if (!event->spontaneous())
        guard(this, [this] { FormShow(); });
}

void TF_ImpressaoEtiquetasDetalhe::FormShow()
{
    // Clearing the flag lets FormClose close the port again when the same dialog is shown and
    // closed more than once.
    m_fechado = false;
    // 1.
    cancelou = false;
    // The terminal in the station state takes precedence; NomeEstacao() is used only when that
    // name is empty.
    const QString terminal = m_estado.nomeTerminal.isEmpty() ? NomeEstacao() : m_estado.nomeTerminal;
    parametroPeriferico = CarregaParametrizacaoPadrao(empresaLinha, terminal);
    // 2.
    pnlMotivoEstorno->setVisible(origemChamada == QLatin1String("ESTORNO_PRODUCAO"));
    pnlMotivoSegundaVia->setVisible(origemChamada == QLatin1String("NORMAL"));
    // 3.
    pnlPreEtiqueta->setVisible(m_estado.vUtilizaPrePesagem || esteiraAutomatizada);
    // 4.
    const bool serial = parametroPeriferico.TipoLeitor == QLatin1String("S");
    // (A tool-bar button shows and hides with its action.)
    auto mostraConfig = [this](bool visivel) {
        for (QAction *a : ToolBar1->actions())
            if (ToolBar1->widgetForAction(a) == B_ConfigScanner)
                a->setVisible(visivel);
    };
    // A terminal marked as having no serial port never opens the port and hides the config button,
    // even when TipoLeitor is "S".
    if (parametroPeriferico.TerminalSemPortaSerial != 0) {
        mostraConfig(false);
    } else {
        if (serial)
            abrePortaLeitor();
        mostraConfig(serial);
    }
    // 5.
    somOkHabilitado = QFileInfo::exists(okSoundFile());
    // 6.-7.
    LimpaDetalhes();
    // Resets the fields to reader mode first; step 8 then decides which mode the dialog actually
    // starts in.
    AdrockRadioButton1Click();
    // 8.
    if (!serial) {
        // On the first show without a serial reader, Leitor is disabled and Manual is selected.
        // The shown code never enables Leitor again, so later shows skip this block and keep
        // Manual.
        if (AdrockRadioButton1->isEnabled()) {
            AdrockRadioButton1->setEnabled(false);
            AdrockRadioButton1->setChecked(false);
            AdrockRadioButton2->setEnabled(true);
            AdrockRadioButton2->setChecked(true);
        }
        // Makes Edit1 writable, because Manual mode is checked by now.
        CheckBox1Click();
        Edit1->setFocus();
    } else if (AdrockRadioButton1->isEnabled()) {
        AdrockRadioButton1->setChecked(true);
        AdrockRadioButton2->setChecked(false);
        AdrockRadioButton1->setFocus();
    } else if (AdrockRadioButton2->isEnabled()) {
        AdrockRadioButton2->setChecked(true);
        CheckBox1Click();
        Edit1->setFocus();
    }
    // 9.
    SpeedButton2->setEnabled(false);
}

void TF_ImpressaoEtiquetasDetalhe::abrePortaLeitor()
{
    try {
        // An error while opening the port is caught below, so the dialog can still be used by
        // typing.
        AbrePortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico);
        if (ComPortLeitor->Connected()) {
            DataPacketLeitor->setComPort(ComPortLeitor);
            // The packet is cut at CR LF, so each line the scanner sends reaches
            // DataPacketLeitorPacket as one code.
            DataPacketLeitor->setStopString(QStringLiteral("\r\n"));
        }
    } catch (const std::exception &) {
        // the dialog stays usable by typing
    }
    ComLed3->setStyleSheet(QStringLiteral("border-radius: 9px; background: %1;")
                               .arg(ComPortLeitor->Connected() ? QStringLiteral("#00c000") : QStringLiteral("#c00000")));
}

void TF_ImpressaoEtiquetasDetalhe::FormClose()
{
    // The flag makes this method run once per showing, whether it is called from done(), from the
    // destructor, or from both.
    if (m_fechado)
        return;
    m_fechado = true;
    if (ComPortLeitor && ComPortLeitor->Connected())
        FechaPorta(ComPortLeitor);
}

void TF_ImpressaoEtiquetasDetalhe::done(int result)
{
    guard(this, [this] { FormClose(); });
    // The port is closed before the base class ends the dialog's modal run.
    TFilter5::done(result);
}

void TF_ImpressaoEtiquetasDetalhe::LimpaDetalhes()
{
    // The text details are emptied and the three weight labels read "0.0". The pre-label ID
    // (Label33) is cleared by its callers, not here.
    for (QLabel *l : {Label4, Label6, Label8, Label10, Label18, Label20})
        l->clear();
    for (QLabel *l : {Label14, Label15, Label16})
        l->setText(QStringLiteral("0.0"));
}

// --- reading options ------------------------------------------------------------------------

void TF_ImpressaoEtiquetasDetalhe::AdrockRadioButton1Click()
{
    // In reader mode only Etiqueta is ticked. All three fields are emptied and made read-only;
    // Edit1 and Edit4 stay white because scanned numbers are written into them, while Edit2 is
    // greyed, takes focus only by click and has its search disabled.
    CheckBox1->setChecked(true);
    CheckBox3->setChecked(false);
    CheckBox2->setChecked(false);
    for (QLineEdit *e : {Edit1, Edit4, Edit2})
        e->clear();
    for (QLineEdit *e : {Edit1, Edit4}) {
        escrevivel(e, false);
        pinta(e, true);
    }
    escrevivel(Edit2, false);
    pinta(Edit2, false);
    Edit2->setFocusPolicy(Qt::ClickFocus);
    SpeedButton5->setEnabled(false);
    LimpaDetalhes();
    Label33->clear();
}

void TF_ImpressaoEtiquetasDetalhe::AdrockRadioButton2Click()
{
    // Manual mode starts on Etiqueta with Edit1 writable. Focus is moved only while this window is
    // active, so the call does not pull focus from another window.
    CheckBox1Click();
    LimpaDetalhes();
    if (isActiveWindow())
        Edit1->setFocus();
    CheckBox1Click();
}

void TF_ImpressaoEtiquetasDetalhe::CheckBox1Click()
{
    // The three ticks are made exclusive by hand. In reader mode only the ticks change, so a
    // scanned number later goes to Edit4 instead of Edit1 when Pré-Etiqueta is ticked.
    CheckBox1->setChecked(true);
    CheckBox3->setChecked(false);
    CheckBox2->setChecked(false);
    if (!AdrockRadioButton2->isChecked())
        return;
    // Only Edit1 takes input; Edit4 is emptied, and the pre-label ID row is hidden until a
    // pre-label lookup shows it again.
    escrevivel(Edit1, true);
    pinta(Edit1, true);
    escrevivel(Edit4, false);
    Edit4->clear();
    escrevivel(Edit2, false);
    pinta(Edit2, false);
    Edit2->setFocusPolicy(Qt::ClickFocus);
    pnlIDPreEtiqueta->hide();
    SpeedButton5->setEnabled(false);
}

void TF_ImpressaoEtiquetasDetalhe::CheckBox3Click()
{
    CheckBox3->setChecked(true);
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    if (!AdrockRadioButton2->isChecked())
        return;
    // Edit1 is emptied so the old label number cannot be mistaken for the pre-label being typed
    // into Edit4.
    escrevivel(Edit1, false);
    Edit1->clear();
    escrevivel(Edit4, true);
    pinta(Edit4, true);
    escrevivel(Edit2, false);
    pinta(Edit2, false);
    Edit2->setFocusPolicy(Qt::ClickFocus);
    SpeedButton5->setEnabled(false);
}

void TF_ImpressaoEtiquetasDetalhe::CheckBox2Click()
{
    CheckBox2->setChecked(true);
    CheckBox1->setChecked(false);
    CheckBox3->setChecked(false);
    if (!AdrockRadioButton2->isChecked())
        return;
    // Edit1 keeps its text here, because a product lookup writes the latest box number into it.
    for (QLineEdit *e : {Edit1, Edit4}) {
        escrevivel(e, false);
        pinta(e, false);
    }
    escrevivel(Edit2, true);
    pinta(Edit2, true);
    // StrongFocus lets Tab reach the product field, which other modes limit to click focus.
    Edit2->setFocusPolicy(Qt::StrongFocus);
    pnlIDPreEtiqueta->hide();
    SpeedButton5->setEnabled(true);
}

// --- lookups -------------------------------------------------------------------------------

void TF_ImpressaoEtiquetasDetalhe::mensagem(const QString &texto)
{
    Prompt p;
    p.style = PromptStyle::StationMessage;
    p.text = texto;
    p.sound = true;
    p.buttons = {QStringLiteral("&OK")};
    // The prompt is modal and plays a sound. Clearing DadosEntrada afterwards drops any scanned
    // data still pending.
    askPrompt(p);
    DadosEntrada.clear();
}

void TF_ImpressaoEtiquetasDetalhe::preencheDetalhes(const db::Query &q, bool comUsuario)
{
    auto t = [&](const char *c) { return q.field(QString::fromLatin1(c)).toString(); };
    // Weights are formatted with three decimals, so 12.5 shows as "12.500".
    auto peso = [&](const char *c) { return txt::formatFloat(QStringLiteral("###0.000"), q.field(QString::fromLatin1(c)).toDouble()); };
    Label4->setText(t("CODIGO_PRODUTO") + QStringLiteral(" - ") + t("DESCRICAO"));
    Label18->setText(t("NUMERO_LOTE"));
    const QVariant data = q.field(QStringLiteral("DATA_PRODUCAO"));
    // A null production date leaves the label empty; otherwise only the date part is shown.
    Label6->setText(data.isNull() ? QString() : txt::dateToStr(data.toDateTime().date()));
    Label8->setText(t("QUANTIDADE"));
    Label10->setText(t("NUMERO_CAIXA"));
    Label14->setText(peso("PESO_BRUTO"));
    Label15->setText(peso("TARA_TOTAL"));
    Label16->setText(peso("PESO_LIQUIDO"));
    // Only the manual label lookup fills in the user; the product and packet paths leave Label20
    // as LimpaDetalhes emptied it.
    if (comUsuario)
        Label20->setText(t("USUARIO_CRIACAO"));
    // Every lookup that fills in the details also overwrites the shared station state's
    // idioma_padrao with the box's ID_IDIOMA.
    m_estado.idioma_padrao = q.field(QStringLiteral("ID_IDIOMA"));
}

void TF_ImpressaoEtiquetasDetalhe::abreEtiqueta(const QString &numero)
{
    Q_Etiqueta.close();
    // The same query searches by pre-label number when pre_etiqueta is 1, and by box number when
    // it is 0.
    Q_Etiqueta.setParam(QStringLiteral("pre_etiqueta"), CheckBox3->isChecked() ? 1 : 0);
    Q_Etiqueta.setParam(QStringLiteral("numero_caixa"), numero);
    Q_Etiqueta.open();
}

void TF_ImpressaoEtiquetasDetalhe::Edit1Exit()
{
    // SpeedButton1Click sets cancelou before closing, so field exits that fire while the dialog
    // closes on cancel run no lookup.
    if (cancelou)
        return;
    // 1.
    const QString texto = (CheckBox3->isChecked() ? Edit4->text() : Edit1->text()).trimmed();
    // 2.
    if (AdrockRadioButton2->isChecked() && (CheckBox1->isChecked() || CheckBox3->isChecked())) {
        LimpaDetalhes();
        if (texto.isEmpty())
            return;
        // A reader that types into the field: a bar code of a known layout is read as a packet.
        if (parametroPeriferico.TipoLeitor == QLatin1String("L")) {
            Q_ParametoCodigoBarras.close();
            Q_ParametoCodigoBarras.setParam(QStringLiteral("campo_chave"), int(texto.size()));
            Q_ParametoCodigoBarras.setParam(QStringLiteral("coluna_relacionada"), QString());
            Q_ParametoCodigoBarras.open();
            if (!Q_ParametoCodigoBarras.isEmpty()) {
                DataPacketLeitorPacket(texto);
                return;
            }
        }
        abreEtiqueta(texto);
        if (Q_Etiqueta.isEmpty()) {
            mensagem(CheckBox3->isChecked()
                         ? QStringLiteral("Pré-etiqueta não possui produção relacionada.!")
                         : QStringLiteral("Número de Etiqueta inexistente ou já expedida!") + QLatin1Char('\n')
                               + QStringLiteral("Caso a etiqueta for expedida, utilize a reimpressão."));
            SpeedButton2->setEnabled(false);
            return;
        }
        // When reversing the last label, the query's LIMITE_SEGUNDOS_ETIQUETA is checked against
        // limiteTempoEstorno. If it is outside the limit, the warning shows the label's date and
        // Abort() is called; the details stay cleared and OK is not enabled here.
        if (v_OrigemEstorno == QLatin1String("ULTIMA_ETIQUETA")) {
            const qint64 decorridos = Q_Etiqueta.field(QStringLiteral("LIMITE_SEGUNDOS_ETIQUETA")).toLongLong();
            if (!dentroDoLimite(limiteTempoEstorno, decorridos)) {
                const QDateTime data = Q_Etiqueta.field(QStringLiteral("DATA_ETIQUETA")).toDateTime();
                showWarning(mensagemLimiteTempo(limiteTempoEstorno, txt::dateTimeToStr(data)), kAtencao);
                Abort();
            }
        }
        if (CheckBox3->isChecked()) {
            const QVariant pre = Q_Etiqueta.field(QStringLiteral("ID_PRE_ETIQUETA"));
            Label33->setText(pre.isNull() ? QString() : pre.toString());
            // The pre-label ID row appears only when the found row carries a non-null
            // ID_PRE_ETIQUETA.
            pnlIDPreEtiqueta->setVisible(!pre.isNull());
        }
        preencheDetalhes(Q_Etiqueta, true);
        SpeedButton2->setEnabled(true);
        if (origemChamada == QLatin1String("ESTORNO_PRODUCAO")) {
            db::Query q;
            q.setSql(reversal_sql::SituacaoOrdem);
            q.setParam(QStringLiteral("id_tabela_pcp"), Q_Etiqueta.field(QStringLiteral("ID_TABELA_PCP")));
            q.open();
            // A reversal needs the production order's situation to be "A". When no row is found,
            // or the situation is any other value, the message is shown and OK is disabled, but
            // the details stay on screen.
            if (q.isEmpty() || q.field(QStringLiteral("SITUACAO")).toString() != QLatin1String("A")) {
                mensagem(QStringLiteral("A Ordem de Produção ") + Q_Etiqueta.field(QStringLiteral("ID_TABELA_PCP")).toString()
                         + QStringLiteral(" já foi encerrada."));
                SpeedButton2->setEnabled(false);
            }
        }
        return;
    }
    // 3. The product's latest box.
    const QString produto = Edit2->text().trimmed();
    if (produto.isEmpty())
        return;
    qint64 codigo = 0;
    bool achou = false;
    // A product code that is not a number, such as "12x", gets the same invalid-product message as
    // a number with no row.
    if (txt::tryStrToInt(produto, codigo)) {
        Q_Produto.close();
        Q_Produto.setParam(QStringLiteral("codigo_produto"), codigo);
        Q_Produto.open();
        achou = !Q_Produto.isEmpty();
    }
    if (!achou) {
        mensagem(QStringLiteral("Produto inválido ou com caixas já expedidas!") + QLatin1Char('\n')
                 + QStringLiteral("Caso as caixas forem expedidas, utilize a reimpressão."));
        SpeedButton2->setEnabled(false);
        return;
    }
    preencheDetalhes(Q_Produto, false);
    // The caller takes the box from Edit1 (or the pre-label's box): the box shown is the one named there.
    Edit1->setText(Q_Produto.field(QStringLiteral("NUMERO_CAIXA")).toString().trimmed());
    // Closing Q_Etiqueta means SpeedButton2Click's check for a cancelled label, which requires an
    // active query, is skipped for a box found through its product.
    Q_Etiqueta.close();
    SpeedButton2->setEnabled(true);
}

void TF_ImpressaoEtiquetasDetalhe::DataPacketLeitorPacket(const QString &packet)
{
    const bool serial = parametroPeriferico.TipoLeitor == QLatin1String("S");
    // The trimmed code is kept in DadosEntrada until fim() or a message clears it.
    DadosEntrada = txt::trim(packet);
    // 2. The layout of a code of this length.
    Q_ParametoCodigoBarras.close();
    Q_ParametoCodigoBarras.setParam(QStringLiteral("campo_chave"), int(DadosEntrada.size()));
    Q_ParametoCodigoBarras.setParam(QStringLiteral("coluna_relacionada"), QString());
    Q_ParametoCodigoBarras.open();
    // The layout is looked up by the code's length. A length with no configured layout drops the
    // code silently, before anything is cleared, so the box shown before stays on screen.
    if (Q_ParametoCodigoBarras.isEmpty()) {
        DadosEntrada.clear();
        return;
    }
    // 1.
    Edit1->clear();
    Edit4->clear();
    LimpaDetalhes();
    Label33->clear();
    // 3.
    if (serial)
        ComPortLeitor->setDiscardNull(true);
    auto fim = [&] {
        if (serial) {
            try {
                ComPortLeitor->ClearBuffer(true, true);
                ComPortLeitor->setDiscardNull(false);
            } catch (...) {
            }
        }
        DadosEntrada.clear();
    };
    // 4.
    LayoutCodigoBarras layout;
    // Only two layout rows matter: NUMERO_CAIXA gives the box number's position and digit count,
    // and CODIGO_FABRICA gives the factory code's digit count; rows for any other column are
    // ignored.
    for (int i = 0; i < Q_ParametoCodigoBarras.recordCount(); ++i) {
        const QString nome = Q_ParametoCodigoBarras.result().value(i, QStringLiteral("COLUNA_RELACIONADA")).toString().trimmed();
        const int posicao = Q_ParametoCodigoBarras.result().value(i, QStringLiteral("POSICAO")).toInt();
        const int digitos = Q_ParametoCodigoBarras.result().value(i, QStringLiteral("QTD_DIGITOS")).toInt();
        if (nome == QLatin1String("NUMERO_CAIXA")) {
            layout.posicaoCaixa = posicao;
            layout.digitosCaixa = digitos;
        } else if (nome == QLatin1String("CODIGO_FABRICA")) {
            layout.digitosFabrica = digitos;
        }
    }
    db::Query empresa;
    empresa.setSql(reversal_sql::ImprimeEmpresa);
    empresa.setParam(QStringLiteral("codigo_empresa"), empresaLinha);
    empresa.open();
    // The company's IMPRIME_EMPRESA flag counts as on only when a row exists and its value is 1.
    const bool imprimeEmpresa = !empresa.isEmpty() && empresa.field(QStringLiteral("IMPRIME_EMPRESA")).toInt() == 1;
    const CaixaDoCodigo caixa = caixaDoCodigo(DadosEntrada, layout, imprimeEmpresa);
    if (caixa.invalido) {
        mensagem(QStringLiteral("Código de barra inválido !"));
        fim();
        return;
    }
    // 5.-6.
    if (caixa.completo) {
        abreEtiqueta(caixa.numero);
        if (!Q_Etiqueta.isEmpty()) {
            (CheckBox3->isChecked() ? Edit4 : Edit1)->setText(caixa.numero);
            preencheDetalhes(Q_Etiqueta, false);
            tocaSomOk();
            SpeedButton2->setEnabled(true);
        } else {
            mensagem(QStringLiteral("Número de Etiqueta inexistente !"));
            SpeedButton2->setEnabled(false);
        }
    }
    fim();
}

void TF_ImpressaoEtiquetasDetalhe::tocaSomOk()
{
    if (somOkHabilitado)
        TocaSomOk();
    else
        systemBeep();
}

// --- OK and Cancel ---------------------------------------------------------------------------

void TF_ImpressaoEtiquetasDetalhe::SpeedButton2Click()
{
    // Leaving the field being typed runs its lookup first.
    if (!clearActiveControl(this))
        return;
    // The exit lookup run just before may have disabled OK, for example for a number that was not
    // found, so the state is checked again.
    if (!SpeedButton2->isEnabled())
        return;
    if (origemChamada == QLatin1String("ESTORNO_PRODUCAO")) {
        // In a reversal, a cancelled label is refused unless it came from an automatic weighing
        // process, that is, unless PESAGEM_GERADA_PROCESSO_AUTOM is non-zero.
        if (Q_Etiqueta.isActive() && !Q_Etiqueta.isEmpty()
            && Q_Etiqueta.field(QStringLiteral("CANCELADO")).toInt() == 1
            && Q_Etiqueta.field(QStringLiteral("PESAGEM_GERADA_PROCESSO_AUTOM")).toInt() == 0) {
            mensagem(QStringLiteral("Etiqueta está Cancelada!"));
            Abort();
        }
        const QString motivo = edtMotivoEstorno->text().trimmed();
        if (motivo.isEmpty()) {
            mensagem(QStringLiteral("É necessário informar o motivo do Estorno!"));
            edtMotivoEstorno->setFocus();
            Abort();
        }
        // The reason must be a whole number with an existing row: "3" passes when id 3 exists,
        // while "abc" fails without a query.
        if (!motivoExiste(QStringLiteral("VORDA_PCP.MOTIVO_ESTORNO_PRODUCAO"), QStringLiteral("ID_MOTIVO_ESTORNO"), motivo)) {
            mensagem(QStringLiteral("O Motivo de Estorno informado(") + motivo + QStringLiteral(") não foi encontrado!"));
            edtMotivoEstorno->setFocus();
            Abort();
        }
    }
    if (origemChamada == QLatin1String("NORMAL")) {
        const QString motivo = Edit3->text().trimmed();
        if (motivo.isEmpty()) {
            mensagem(QStringLiteral("É necessário informar o motivo!"));
            Abort();
        }
        // For a reprint, the reason in Edit3 is checked the same way against the second-copy
        // reasons.
        if (!motivoExiste(QStringLiteral("VORDA_PCP.MOTIVO_SEGUNDA_VIA"), QStringLiteral("ID_MOTIVO_SEGUNDA_VIA"), motivo)) {
            mensagem(QStringLiteral("O Motivo de Estorno informado(") + motivo + QStringLiteral(") não foi encontrado!"));
            Abort();
        }
    }
    // Reached only after every check for this origin has passed; the caller reads mrOk from the
    // dialog's result.
    done(mrOk);
}

void TF_ImpressaoEtiquetasDetalhe::SpeedButton1Click()
{
    // The flag stays set until the next FormShow, so no field lookup runs during the close.
    cancelou = true;
    done(mrCancel);
}

// --- searches and descriptions ---------------------------------------------------------------

void TF_ImpressaoEtiquetasDetalhe::SpeedButton5Click()
{
    // The product search is a shared instance. A missing instance, or a search that returns null,
    // leaves the field as it was.
    TF_PesquisaGlobal5 *search = TF_PesquisaGlobal5::instance();
    if (!search)
        return;
    const QVariant v = search->Open(reversal_sql::PesquisaProduto, 1, 2, 1, pgWordSearch);
    if (v.isNull())
        return;
    Edit2->setText(v.toString());
    // Only the product description is refreshed here; the box is loaded when the field is left, or
    // by F9.
    Edit2Exit();
}

void TF_ImpressaoEtiquetasDetalhe::btnMotivoEstornoClick()
{
    TF_PesquisaGlobal5 *search = TF_PesquisaGlobal5::instance();
    if (!search)
        return;
    const QVariant v = search->Open(reversal_sql::PesquisaMotivoEstorno, 1, 2, 1, pgWordSearch);
    if (v.isNull())
        return;
    edtMotivoEstorno->setText(v.toString());
    edtMotivoEstornoExit();
}

void TF_ImpressaoEtiquetasDetalhe::SpeedButton6Click()
{
    TF_PesquisaGlobal5 *search = TF_PesquisaGlobal5::instance();
    if (!search)
        return;
    const QVariant v = search->Open(reversal_sql::PesquisaMotivoSegundaVia, 1, 2, 1, pgWordSearch);
    if (v.isNull())
        return;
    Edit3->setText(v.toString());
    Edit3Exit();
}

void TF_ImpressaoEtiquetasDetalhe::Edit2Exit()
{
    const QString codigo = Edit2->text().trimmed();
    qint64 n = 0;
    // A read-only field, an empty text or a text that is not a number clears the description
    // without a query.
    if (Edit2->isReadOnly() || codigo.isEmpty() || !txt::tryStrToInt(codigo, n)) {
        Label1->clear();
        return;
    }
    Label1->setText(BuscaValor(QStringLiteral("VORDA_VEN.PRODUTO"), QStringLiteral("DESCRICAO"),
                               QStringLiteral("CODIGO_PRODUTO"), QString::number(n))
                        .toString());
}

void TF_ImpressaoEtiquetasDetalhe::edtMotivoEstornoExit()
{
    // Shows the reason's description: "0", empty or non-numeric text leaves it blank.
    lblMotivoEstorno->setText(descricaoMotivo(QStringLiteral("VORDA_PCP.MOTIVO_ESTORNO_PRODUCAO"),
                                              QStringLiteral("ID_MOTIVO_ESTORNO"), edtMotivoEstorno->text()));
}

void TF_ImpressaoEtiquetasDetalhe::Edit3Exit()
{
    Label21->setText(descricaoMotivo(QStringLiteral("VORDA_PCP.MOTIVO_SEGUNDA_VIA"),
                                     QStringLiteral("ID_MOTIVO_SEGUNDA_VIA"), Edit3->text()));
}

// --- scanner setup ---------------------------------------------------------------------------

void TF_ImpressaoEtiquetasDetalhe::B_ConfigScannerClick()
{
    // The setup applies only to a serial reader. The port is closed first so it can be reopened
    // with the new name and speed.
    if (parametroPeriferico.TipoLeitor != QLatin1String("S"))
        return;
    if (ComPortLeitor->Connected())
        FechaPorta(ComPortLeitor);
    // The port's own setup: its name and speed.
    QDialog setup(this);
    setup.setObjectName(QStringLiteral("F_ConfiguraPortaLeitor"));
    setup.setWindowTitle(QStringLiteral("Configurar"));
    auto *form = new QFormLayout(&setup);
    auto *porta = new QLineEdit(ComPortLeitor->Port(), &setup);
    porta->setObjectName(QStringLiteral("edtPorta"));
    auto *velocidade = new QComboBox(&setup);
    velocidade->setObjectName(QStringLiteral("cmbVelocidade"));
    for (int v : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        velocidade->addItem(QString::number(v));
    // The speed list always starts at 9600, not at the port's current rate, so accepting without
    // choosing sets 9600.
    velocidade->setCurrentText(QStringLiteral("9600"));
    form->addRow(QStringLiteral("Porta"), porta);
    form->addRow(QStringLiteral("Velocidade"), velocidade);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &setup);
    connect(botoes, &QDialogButtonBox::accepted, &setup, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &setup, &QDialog::reject);
    form->addRow(botoes);
    if (setup.exec() == QDialog::Accepted) {
        ComPortLeitor->setPort(porta->text().trimmed());
        ComPortLeitor->setBaudRate(velocidade->currentText().toInt());
    }
    // The port settings are saved and the port reopened even when the setup was cancelled; a
    // failure to open is ignored, and the dot shows the result.
    GravaConfiguracaoPorta(ComPortLeitor, QString(), portIniName());
    try {
        ComPortLeitor->Open();
        DataPacketLeitor->setComPort(ComPortLeitor);
        DataPacketLeitor->setStopString(QStringLiteral("\r\n"));
        ComPortLeitor->ClearBuffer(true, true);
    } catch (const std::exception &) {
    }
    ComLed3->setStyleSheet(QStringLiteral("border-radius: 9px; background: %1;")
                               .arg(ComPortLeitor->Connected() ? QStringLiteral("#00c000") : QStringLiteral("#c00000")));
}

// --- keys ------------------------------------------------------------------------------------

bool TF_ImpressaoEtiquetasDetalhe::FormKeyDown(QKeyEvent *event)
{
    // The focused widget is read before the guarded lambda runs, because F3 picks its search by
    // which field has focus.
    QWidget *focus = QApplication::focusWidget();
    switch (event->key()) {
    case Qt::Key_F3:
        guard(this, [&] {
            // F3 opens the product search only while Edit2 takes input; in the reason fields it
            // opens their own searches, and elsewhere it does nothing.
            if (focus == Edit2 && !Edit2->isReadOnly())
                SpeedButton5Click();
            else if (focus == edtMotivoEstorno)
                btnMotivoEstornoClick();
            else if (focus == Edit3)
                SpeedButton6Click();
        });
        // Returning true consumes the key so the base class does not handle it again.
        return true;
    case Qt::Key_F5:
    case Qt::Key_F8:   // "Configurar" runs the OK command, with OK's own state
        guard(this, [this] {
            // The field being typed is left first: its lookup may load the box.
            if (clearActiveControl(this) && SpeedButton2->isEnabled())
                SpeedButton2Click();
        });
        return true;
    case Qt::Key_F4:
        guard(this, [this] {
            if (SpeedButton1->isEnabled())
                SpeedButton1Click();
        });
        return true;
    case Qt::Key_F9:
        // F9 repeats the lookup of the current field without leaving it.
        guard(this, [this] { Edit1Exit(); });
        return true;
    default:
        // Any other key is left to the base form's handling.
        return TFilter5::FormKeyDown(event);
    }
}

} // namespace station
