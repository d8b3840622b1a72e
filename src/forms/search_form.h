#pragma once
// TF_Pesquisa5: the base of the station's look-up tool windows. A tool window that stays on
// top, centred, without border icons, with the pop-up menu PopupMenu1: "&Sair" (Sair1, Esc)
// and "&Localizar" (Localizar1, F9). The derived window binds their actions
// (connect to QAction::triggered, through guarded()).

#include <QDialog>

class QAction;
class QMenu;

namespace station {

class TF_Pesquisa5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Pesquisa5(QWidget *parent = nullptr);

    QMenu *PopupMenu1 = nullptr;
    QAction *Sair1 = nullptr;
    QAction *Localizar1 = nullptr;
};

} // namespace station
