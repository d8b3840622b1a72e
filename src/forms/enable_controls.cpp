#include "forms/enable_controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

namespace station {

namespace {

bool isPlainTextEdit(QWidget *w)
{
    // A plain (or data-bound) text edit is a QLineEdit itself, not one of its specialised
    // descendants such as the numeric edit; a widget may also declare itself one.
    return w->metaObject() == &QLineEdit::staticMetaObject || w->property("plainTextEdit").toBool();
}

// A group box holding radio buttons plays the radio group; other group boxes are plain containers.
bool isRadioGroup(QWidget *w)
{
    return qobject_cast<QGroupBox *>(w)
        && !w->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
}

bool isSwitchable(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
        || qobject_cast<QAbstractButton *>(w) || isRadioGroup(w)
        || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w)
        || qobject_cast<QAbstractItemView *>(w);
}

} // namespace

void HabilitaControles(QWidget *container, bool enable)
{
    if (!container)
        return;
    const auto children = container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // Inner parts of composite controls (a combo box's line edit, a grid's viewport) go
        // with their control.
        const bool composite = qobject_cast<QComboBox *>(child) || qobject_cast<QAbstractItemView *>(child)
                               || qobject_cast<QAbstractSpinBox *>(child) || qobject_cast<QTextEdit *>(child)
                               || qobject_cast<QPlainTextEdit *>(child);
        if (!composite && !child->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
            HabilitaControles(child, enable);
        auto *lineEdit = qobject_cast<QLineEdit *>(child);
        if (lineEdit && isPlainTextEdit(child))
            lineEdit->setReadOnly(!enable);
        else if (isSwitchable(child))
            child->setEnabled(enable);
    }
}

} // namespace station
