#pragma once
// Opening the station as the operator does in the station tests: the login window on a line,
// the password and Enter, then `inspect` on the station window while it is open; the station
// is closed afterwards.

#include "login/login_window.h"
#include "station/station_window.h"
#include "support/modal_helper.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace testsupport {

enum class StationClose { Reject, Escape, Close };

struct StationLogin {
    QString line = QStringLiteral("DESOSSA");
    int timeoutMs = 60000;                          // the modal helper's limit
    StationClose close = StationClose::Reject;      // how the station is left after `inspect`
    bool activate = true;                           // the station made the active window first
    std::function<void(ModalHelper &)> before;      // windows expected before the station shows
    bool loginGone = false;                         // the login window must be closed at the end
};

// Logs in with `password` and runs `inspect` on the open station (nothing is expected of the
// station when `inspect` is empty).
inline void openStation(const QString &password, const StationLogin &how,
                        const std::function<void(station::TF_ImpressaoEtiquetas *)> &inspect)
{
    station::TF_ImpressaoEtiquetasLogin login;
    login.show();
    QApplication::setActiveWindow(&login);
    QVERIFY(QTest::qWaitForWindowActive(&login));
    login.DBLookupComboBox2->setCurrentIndex(login.DBLookupComboBox2->findText(how.line));
    QTest::keyClicks(login.Edit2, password);
    ModalHelper modal(how.timeoutMs);
    if (how.before)
        how.before(modal);
    if (inspect) {
        modal.next<station::TF_ImpressaoEtiquetas>([&](station::TF_ImpressaoEtiquetas *w) {
            if (how.activate) {
                QApplication::setActiveWindow(w);
                QVERIFY(QTest::qWaitForWindowActive(w));
            }
            inspect(w);
            if (!w->isVisible())
                return;
            switch (how.close) {
            case StationClose::Reject:
                w->reject();
                break;
            case StationClose::Escape:
                QTest::keyClick(w, Qt::Key_Escape);
                break;
            case StationClose::Close:
                w->close();
                break;
            }
        });
    }
    QTest::keyClick(login.Edit2, Qt::Key_Return);
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    if (how.loginGone)
        QVERIFY(!login.isVisible());
}

} // namespace testsupport
