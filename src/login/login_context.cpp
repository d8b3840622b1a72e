// The login window's side of LoginContext: what the station reads of the login and the
// release login it asks for. The station holds the login only through this interface.

#include "login/login_window.h"
#include "forms/modal_result.h"
#include "login/password_dialog.h"
#include "login/release_login.h"

#include <QComboBox>
#include <QLineEdit>

namespace station {

QStringList TF_ImpressaoEtiquetasLogin::nomesLinhas() const
{
    // Item texts in list order; fillLineList fills the list from Q_Linha's DESCRICAO column, so
    // index i is record i.
    QStringList names;
    for (int i = 0; i < DBLookupComboBox2->count(); ++i)
        names << DBLookupComboBox2->itemText(i);
    return names;
}

int TF_ImpressaoEtiquetasLogin::linhaAtual() const
{
    return Q_Linha.recNo();
}

QVariant TF_ImpressaoEtiquetasLogin::idProcessoEscolhido() const
{
    if (!Q_Processo.isActive())
        return QVariant();
    // The row comes from the combo's index, not from Q_Processo's cursor; a missing combo, index
    // -1 or an index beyond the records gives an invalid QVariant.
    const int row = cmbProcessos ? cmbProcessos->currentIndex() : -1;
    if (row < 0 || row >= Q_Processo.recordCount())
        return QVariant();
    return Q_Processo.result().value(row, QStringLiteral("ID_PROCESSO"));
}

QString TF_ImpressaoEtiquetasLogin::portaImpressora() const
{
    return ComboBox1->currentText().trimmed();
}

QString TF_ImpressaoEtiquetasLogin::tipoPermissaoEstorno() const
{
    // Empty while the reversal-rights query is closed or has no row, as it is before B_OkClick
    // opens it.
    if (!Q_DireitosUsuarioEstorno.isActive() || Q_DireitosUsuarioEstorno.isEmpty())
        return QString();
    return Q_DireitosUsuarioEstorno.field(QStringLiteral("TIPO_PERMISSAO_ESTORNO")).toString();
}

QVariant TF_ImpressaoEtiquetasLogin::direitoEstorno(const QString &column) const
{
    if (!Q_DireitosUsuarioEstorno.isActive() || Q_DireitosUsuarioEstorno.isEmpty()
        || !Q_DireitosUsuarioEstorno.hasField(column))
        return QVariant();
    return Q_DireitosUsuarioEstorno.field(column);
}

QString TF_ImpressaoEtiquetasLogin::usuarioLogin() const
{
    return Edit1->text();
}

LoginContext::Liberacao TF_ImpressaoEtiquetasLogin::pedeLiberacao(QWidget *sobre)
{
    Liberacao r;
    // The release window runs modally; Conected and Username are read however it was closed.
    TF_LoginLiberacaoPesagemDesossa liberacao(sobre);
    liberacao.exec();
    r.conectou = liberacao.Conected;
    r.usuario = liberacao.Username.trimmed();
    return r;
}

LoginContext::Liberacao TF_ImpressaoEtiquetasLogin::verificaSenha(QWidget *sobre, const QString &usuario)
{
    Liberacao r;
    TF_VerificaSenha senha(sobre);
    senha.Usuario->setText(usuario);
    // Connected only when the dialog returned mrOk and its Conectou flag is set; the user name is
    // read back from the field because the operator may have changed it.
    r.conectou = senha.exec() == mrOk && senha.Conectou;
    r.usuario = senha.Usuario->text();
    return r;
}

} // namespace station
