#pragma once
// TF_PesquisaGlobal5: the shared search dialog ("Pesquisa "). The caller hands it a SELECT
// statement; the dialog lists its rows, lets the operator narrow them by a word typed against
// a chosen column and re-sort them by clicking a column title, and returns one column of the
// chosen row (null when cancelled).
//
//   const QVariant code = TF_PesquisaGlobal5::instance()->Open(
//       "SELECT codigo \"Código\", descricao \"Descrição\" FROM ...", 1, 2, 3, pgWordSearch, "");
//   if (!code.isNull()) { Edit1->setText(code.toString()); Edit1Exit(); }
//
// The statement is kept as lines; search and sort edit it between the marker lines
// "/* Clausula WHERE */" and "/* Clausula ORDER BY */". The typed word always reaches the
// database as a bound parameter.

#include "db/query.h"

#include <QDialog>
#include <QHash>
#include <QVariant>

class QAction;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolBar;
class QToolButton;

namespace db {
class ResultModel;
}

namespace station {

class KeyPreview;

enum pgStyle { pgSingle, pgWordSearch };

class TF_PesquisaGlobal5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr,
                                const QString &connectionName = QStringLiteral("Data_Base"));
    ~TF_PesquisaGlobal5() override;

    // The library's instance (the first one created, until it is destroyed).
    static TF_PesquisaGlobal5 *instance();

    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField = QString());

    // The comparisons of ComboBox2, in order.
    static const QStringList &comparisons();
    static inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
    static inline const QString kOrderMarker = QStringLiteral("/* Clausula ORDER BY */");

    QFrame *Panel_ToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QToolButton *B_Localiza = nullptr;
    QFrame *Panel_Search = nullptr;
    QLineEdit *Word_Search = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QTableView *DBGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Localizar1 = nullptr;   // "&Localizar", F3
    QAction *OK1 = nullptr;          // "OK", Enter
    QAction *Cancela1 = nullptr;     // "Cancela", Esc
    QMenu *PopupMenu2 = nullptr;     // of Word_Search
    QAction *Localizar2 = nullptr;   // "Localizar", Enter

    db::Query Q_Pesquisa;

    // Handlers.
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void DBGrid1TitleClick(int column);
    void Word_SearchChange();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool previewKey(QKeyEvent *event);
    // Runs the statement again and shows its rows (an error empties the list and passes on).
    void reopen();
    void hideRowIdColumn();

    db::ResultModel *m_model = nullptr;
    QHash<QWidget *, QAction *> m_toolActions;
    KeyPreview *m_keyPreview = nullptr;
    int m_resultField = 1;
    QVariant m_result;
    bool m_focusWord = true;
};

} // namespace station
