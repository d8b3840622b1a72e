#pragma once
// TF_ImpressaoEtiquetasLogin ("Login", F_ImpressaoEtiquetasLogin): the station login. Opened
// by Ex_F_ImpressaoEtiquetasLogin. Confirms the password of the database user logged in
// through the host with an independent login, offers the lines the user may work on, the
// line's manually weighed processes and the terminal's printer port, checks that the line
// has a running order, then creates, shows modally and destroys the station window.
//
// The login stays alive while the station runs: the station's line and process lists are
// this window's Q_Linha and Q_Processo, and the station reads the fields below throughout,
// through LoginContext (rules/login_context.h; implemented in login_context.cpp).

#include "db/query.h"
#include "forms/login_form.h"
#include "rules/login_context.h"
#include "scale/terminal_parameters.h"

#include <QPointer>

class QComboBox;
class QGroupBox;
class QLabel;

namespace station {

class TF_ImpressaoEtiquetas;

class TF_ImpressaoEtiquetasLogin : public TCF_Login, public LoginContext {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasLogin(QWidget *parent = nullptr);
    ~TF_ImpressaoEtiquetasLogin() override;

    QLabel *lblLinha = nullptr;
    QComboBox *DBLookupComboBox2 = nullptr;   // "Linha" over Q_Linha
    QLabel *lblProcessos = nullptr;
    QComboBox *cmbProcessos = nullptr;        // "Processo" over Q_Processo
    QGroupBox *GroupBox1 = nullptr;           // "Porta Impressora"
    QComboBox *ComboBox1 = nullptr;           // the terminal's printer port (editable)
    QLabel *lblTerminal = nullptr;            // which terminal this is

    db::Query Q_Direitos;
    db::Query Q_Linha;
    db::Query Q_LinhaPadrao;
    db::Query Q_Processo;
    db::Query Q_DireitosUsuarioEstorno;

    // Fields the station reads.
    TParametrizacaoPeriferico parametroPeriferico;
    bool UsandoLocalProducao = false;
    int ID_Local_Producao = -1;
    bool conectou = false;
    QString current_user;
    qint64 codigo_user = 0;
    QString v_origem;
    QString arquivo_balanca;

    // The station window while it exists.
    QPointer<TF_ImpressaoEtiquetas> station() const { return m_station; }

    // Handlers.
    void FormShow();
    void FormActivate();
    void B_OkClick();
    void B_CancelClick();
    void DBLookupComboBox2CloseUp();
    void DBLookupComboBox2Exit();
    void Q_LinhaAfterScroll();
    void Q_DireitosUsuarioEstornoBeforeOpen();
    void ConfiguraProcessos() override;
    bool ProducaoPorLocal();
    bool BuscaLocalProducao();
    void VerificaLinhas();
    void VerificaOrdemAtiva();
    void VerificaLocalProducao();

    void SpeedButton2Click() override { B_OkClick(); }
    void SpeedButton1Click() override { B_CancelClick(); }
    bool FormKeyDown(QKeyEvent *event) override;

    // Moves Q_Linha to a row (the login's and the station's line lists both call it) and
    // runs Q_LinhaAfterScroll; rows out of range are ignored.
    void selecionaLinha(int row) override;
    // Selects a line by its key; false (Q_Linha unmoved) when it is not in the list.
    bool selecionaLinhaPorId(const QVariant &idLinha);
    // Moves Q_Processo to a row and mirrors it in both process lists.
    void selecionaProcesso(int row) override;
    // A column of the current line (null when the list is empty).
    QVariant linha(const QString &column) const override;
    // A column of the current process (null when there is none).
    QVariant processo(const QString &column) const override;
    // The station's current line's company.
    int empresaLinha() const override;

    // The rest of LoginContext (login_context.cpp).
    QStringList nomesLinhas() const override;
    int linhaAtual() const override;
    QVariant idProcessoEscolhido() const override;
    QString origem() const override { return v_origem; }
    void setOrigem(const QString &letra) override { v_origem = letra; }
    QString arquivoBalanca() const override { return arquivo_balanca; }
    QString portaImpressora() const override;
    bool usandoLocalProducao() const override { return UsandoLocalProducao; }
    int idLocalProducao() const override { return ID_Local_Producao; }
    QString tipoPermissaoEstorno() const override;
    QVariant direitoEstorno(const QString &column) const override;
    QString usuarioLogin() const override;
    Liberacao pedeLiberacao(QWidget *sobre) override;
    Liberacao verificaSenha(QWidget *sobre, const QString &usuario) override;

    static inline const QString kSenhaNaoConfere = QStringLiteral("Senha e usuário não combinam !");
    static inline const QString kSemPermissao = QStringLiteral("O Usuário sem permissão para esta operação ! ");

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fillLineList();
    void fillProcessList();

    QPointer<TF_ImpressaoEtiquetas> m_station;
    bool m_syncing = false;
};

} // namespace station
