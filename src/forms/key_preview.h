#pragma once
// Key preview: a window sees the keys typed in any of its controls before the control does
// (the windows' FormKeyPress / FormKeyDown). The handler returns true to consume the key.
// The preview filters the window's own widgets (following them as they come and go), so a
// key filter that a control installs on itself later sees the key before the window.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QKeyEvent;

namespace station {

class KeyPreview : public QObject {
public:
    KeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> handler);
    ~KeyPreview() override;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget *widget);
    void unwatch(QWidget *widget);
    void childAdded(QObject *child);
    bool keyPress(QObject *watched, QKeyEvent *event);

    QPointer<QWidget> m_window;
    std::function<bool(QKeyEvent *)> m_handler;
    bool m_enabled = true;
};

// The key preview of a base window: `keyDown` sees every key, then `keyPress` the keys that
// type a character (when `keyDown` did not consume it); both run through the handler guard
// with `guardSender` as sender. Either may be empty.
KeyPreview *installFormKeyPreview(QWidget *window, QObject *guardSender,
                                  std::function<bool(QKeyEvent *)> keyDown,
                                  std::function<bool(QKeyEvent *)> keyPress);

// The kinds of focused control that keep their Enter key.
// A data grid: a table view (the windows' DBGrid); Enter moves its selected column.
// A component-pack grid: a view marked with markComponentGrid (the windows' cxGrid).
void markComponentGrid(QWidget *view);
QWidget *dataGridOf(QWidget *focused);        // the data grid holding the focus, or nullptr
bool isComponentGridCell(QWidget *focused);
bool isMultiLineText(QWidget *focused);
// Moves the grid's current column one to the right, from the last visible column back to
// the first, on the same row.
void moveGridColumn(QWidget *grid);

} // namespace station
