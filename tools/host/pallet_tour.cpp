// The scripted operator's pallet steps: on the sausage line, whose item goes on pallets of 5
// boxes, the operator weighs standard-weight boxes with F5 until the pallet is full; the station
// closes it, prints its label (kept as out/labels/pallet-<id>.zpl) and opens the next pallet.
// Then the balance window ("Saldo &Produção") and, on the deboning line, the items to produce.

#include "scripted_operator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <cstdio>
#include <memory>

namespace {

QString text(QWidget *st, const char *name)
{
    auto *l = st ? st->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
    return l ? l->text().trimmed() : QString();
}

} // namespace

void ScriptedOperator::palletTour(QPointer<QWidget> st, KeyFn key, std::function<void()> then)
{
    auto *panel = st ? st->findChild<QWidget *>(QStringLiteral("PnlPallet")) : nullptr;
    if (!panel || !panel->isVisible()) {
        std::fprintf(stderr, "station-host: the pallet panel is not shown\n");
        m_failed = true;
        then();
        return;
    }
    const QString pallet = text(st, "lb_Pallet");
    std::printf("station-host: pallet %s, produced %s of %s\n", qPrintable(pallet), qPrintable(text(st, "lb_Produzido")),
                qPrintable(text(st, "lb_Programado")));
    screenshot(st);
    auto confirmable = [st] { return canConfirm(st); };
    auto f5 = [st, key] {
        if (st)
            key(keyTarget(st), Qt::Key_F5);
    };
    // The operator passes through the standard weight, as for the first sausage box.
    auto arm = [st] {
        if (auto *several = st ? st->findChild<QCheckBox *>(QStringLiteral("CheckBox1")) : nullptr)
            if (several->isChecked())
                several->click();
        auto *standard = st ? st->findChild<QWidget *>(QStringLiteral("ndtPesoPadrao")) : nullptr;
        auto *entry = st ? st->findChild<QWidget *>(QStringLiteral("Edit2")) : nullptr;
        if (!standard || !entry)
            return;
        standard->setFocus();
        QTimer::singleShot(300, standard, [entry] { entry->setFocus(); });
    };
    // One box after another until the panel shows another pallet.
    auto box = std::make_shared<std::function<void(int)>>();
    *box = [=, this](int left) {
        if (!st || text(st, "lb_Pallet") != pallet || left == 0) {
            const QString next = text(st, "lb_Pallet");
            if (next == pallet) {
                std::fprintf(stderr, "station-host: the pallet %s did not close\n", qPrintable(pallet));
                m_failed = true;
                then();
                return;
            }
            std::printf("station-host: pallet %s closed; pallet %s opened\n", qPrintable(pallet), qPrintable(next));
            // The pallet label: the printer port holds it once the pallet's number is in it.
            const QString number = pallet.rightJustified(9, QLatin1Char('0'));
            waitUntil("the pallet label", 30000, [this, number] {
                QFile port(printerPort());
                return port.open(QIODevice::ReadOnly) && port.readAll().contains(number.toLatin1());
            }, [=, this] {
                QFile port(printerPort());
                if (port.open(QIODevice::ReadOnly)) {
                    const QByteArray bytes = port.readAll();
                    m_lastLabel = m_previousLook = bytes;
                    QFile out(QStringLiteral("out/labels/pallet-%1.zpl").arg(pallet));
                    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size())
                        std::printf("station-host: pallet label printed -> %s\n", qPrintable(out.fileName()));
                }
                if (st)
                    screenshot(st);
                balanceAndItems(st, key, then);
            });
            return;
        }
        arm();
        waitUntil("a standard-weight box", 10000, confirmable, [=, this] {
            std::printf("station-host: pallet %s: %s of %s; F5\n", qPrintable(pallet), qPrintable(text(st, "lb_Produzido")),
                        qPrintable(text(st, "lb_Programado")));
            f5();
            waitUntil("the pallet box's label", 30000, [this] { return newLabelPrinted(); }, [=, this] {
                QTimer::singleShot(1500, this, [box, left] { (*box)(left - 1); });
            });
        });
    };
    (*box)(8);
}

// The balance window of the sausage line, then the deboning line's items to produce.
void ScriptedOperator::balanceAndItems(QPointer<QWidget> st, KeyFn key, std::function<void()> then)
{
    if (auto *balance = st ? st->findChild<QToolButton *>(QStringLiteral("B_SaldoProducao")) : nullptr)
        balance->click();   // the window shows; it is photographed and closed like any other
    QTimer::singleShot(3000, this, [=, this] {
        openProduct(st, key, QStringLiteral("DESOSSA"), QStringLiteral("1001"), [=, this] {
            QTimer::singleShot(1500, this, [=, this] {
                if (st)
                    screenshot(st);
                then();
            });
        });
    });
}

// A line chosen in the station's list, production started with F1 (F2 opens product entry when
// it already runs) and, when `code` is given, a product typed; `then` a moment later.
void ScriptedOperator::openProduct(QPointer<QWidget> st, KeyFn key, const QString &line, const QString &code,
                                   std::function<void()> then)
{
    chooseStationLine(st, line);
    QTimer::singleShot(1500, this, [=, this] {
        auto *start = st ? st->findChild<QAbstractButton *>(QStringLiteral("B_Producao")) : nullptr;
        key(keyTarget(st), start && start->isEnabled() ? Qt::Key_F1 : Qt::Key_F2);
        QTimer::singleShot(1500, this, [=, this] {
            auto *edit = st ? st->findChild<QLineEdit *>(QStringLiteral("Edit2")) : nullptr;
            // Back at the station after one of its windows closed: it gets the keyboard first.
            if (st && !st->isActiveWindow()) {
                st->activateWindow();
                QCoreApplication::processEvents();
            }
            if (code.isEmpty()) {
                then();
                return;
            }
            if (edit && edit->isEnabled()) {
                edit->setFocus();
                edit->setText(code);
                key(edit, Qt::Key_Return);
            } else {
                std::fprintf(stderr, "station-host: product entry is not open on %s\n", qPrintable(line));
            }
            QTimer::singleShot(1500, this, then);
        });
    });
}

// The sausage line's order and product again, after the deboning line's items were shown.
void ScriptedOperator::backToSausages(QPointer<QWidget> st, KeyFn key, std::function<void()> then)
{
    openProduct(st, key, QStringLiteral("EMBUTIDOS"), QStringLiteral("4001"), [=, this] {
        auto *edit = st ? st->findChild<QLineEdit *>(QStringLiteral("Edit2")) : nullptr;
        std::printf("station-host: back on the sausage line, product %s\n", qPrintable(edit ? edit->text() : QString()));
        then();
    });
}
