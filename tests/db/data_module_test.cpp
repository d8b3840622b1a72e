/*
 * Tests the library data module's translation setup, the language dispatcher and
 * HabilitaControles. The first test points the data path at a temporary directory through an
 * environment variable. It builds one module with no translation file and one after writing an INI
 * file with three language sections, and expects the second section to be chosen. The last test
 * builds a form of nested widgets, locks and then unlocks it, and checks which widgets become
 * read-only and which become disabled.
 */
#include "db/data_module.h"
#include "forms/enable_controls.h"
#include "forms/num_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace station;

class DataModuleTest : public QObject {
    Q_OBJECT
private slots:
    void translationFileSelectsItsSecondLanguage()
    {
        QTemporaryDir dir;
        // Set before either module is built; each module lives in its own scope, so the file
        // written in between is seen only by the second one.
        qputenv("STATION_PATHS_DATA", dir.path().toUtf8());
        {
            TDataModule_Library dm;
            QVERIFY(!dm.cxLocalizer().isActive());
            QCOMPARE(dm.cxLocalizer().translate("Cancel"), QString("Cancel"));
        }
        QFile f(dir.filePath("traducaodevexpress.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sections run English, Portuguese, Spanish, with a "; note" line between them;
        // Portuguese, the second, is expected, matching activeLanguage() == 1.
        f.write("[English]\nCancel=Cancel\n[Portuguese]\nCancel=Cancelar\n; note\n[Spanish]\nCancel=Cancelar ES\n");
        f.close();
        {
            TDataModule_Library dm;
            QVERIFY(dm.cxLocalizer().isActive());
            QCOMPARE(dm.cxLocalizer().languageName(), QString("Portuguese"));
            QCOMPARE(dm.cxLocalizer().translate("Cancel"), QString("Cancelar"));
            QCOMPARE(dm.siLangDispatcher_Main().activeLanguage(), 1);
            QCOMPARE(dm.Database1().name(), QString("Data_Base"));
            QVERIFY(dm.Database1().params().contains("DEFAULT COMPANY=1"));
            QVERIFY(dm.Database1().params().contains("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"));
        }
        qunsetenv("STATION_PATHS_DATA");
    }

    void languages()
    {
        LanguageDispatcher d;
        QCOMPARE(d.activeLanguage(), 1);
        d.setActiveLanguage(2);
        QCOMPARE(d.activeLanguageName(), QString("Spanish"));
        // The test expects 0 to leave the active language at 1 rather than select English.
        d.setActiveLanguage(0);
        QCOMPARE(d.activeLanguage(), 1);
    }

    void enableControls()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *edit = new QLineEdit(&form);
        auto *button = new QPushButton("x", &form);
        auto *label = new QLabel("l", &form);
        auto *panel = new QWidget(&form);
        auto *inner = new QLineEdit(panel);
        auto *check = new QCheckBox(panel);
        auto *radios = new QGroupBox(panel);
        new QRadioButton(radios);
        auto *plainGroup = new QGroupBox(&form);
        auto *groupEdit = new QLineEdit(plainGroup);
        auto *combo = new QComboBox(&form);
        combo->setEditable(true);
        auto *date = new QDateEdit(&form);
        auto *grid = new QTableView(&form);
        auto *num = new TNumEdit(&form);
        // Only direct children of the form go in the layout; inner, check, radios and groupEdit
        // are reached through their parent widgets.
        for (QWidget *w : QList<QWidget *>{edit, button, label, panel, plainGroup, combo, date, grid, num})
            layout->addWidget(w);

        // Plain line edits, even nested in a panel or a plain group box, become read-only and stay
        // enabled. Buttons, check boxes, a radio group, the editable combo, the date edit, the
        // table and TNumEdit are disabled instead. Labels and containers are left enabled.
        HabilitaControles(&form, false);
        QVERIFY(edit->isReadOnly() && edit->isEnabled());
        QVERIFY(inner->isReadOnly());
        QVERIFY(groupEdit->isReadOnly());
        QVERIFY(!button->isEnabled());
        QVERIFY(label->isEnabled());
        QVERIFY(panel->isEnabled());
        QVERIFY(plainGroup->isEnabled());
        QVERIFY(!check->isEnabled());
        QVERIFY(!radios->isEnabled());
        QVERIFY(!combo->isEnabled());
        QVERIFY(!combo->lineEdit()->isReadOnly());
        QVERIFY(!date->isEnabled());
        QVERIFY(!grid->isEnabled());
        QVERIFY(!num->isEnabled() && !num->isReadOnly());

        // Unlocking must undo both kinds of change: read-only edits become editable and disabled
        // widgets are enabled again.
        HabilitaControles(&form, true);
        QVERIFY(!edit->isReadOnly());
        QVERIFY(button->isEnabled() && check->isEnabled() && radios->isEnabled() && combo->isEnabled()
                && date->isEnabled() && grid->isEnabled() && num->isEnabled());
    }
};

QTEST_MAIN(DataModuleTest)
#include "data_module_test.moc"
