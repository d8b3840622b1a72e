#pragma once
// The scripted operator of the demo: watches every window the station opens, saves a
// screenshot of it, and plays the operator's part so that the session runs without anybody
// at the terminal: logs in as the demo operator on a line without processes, moves to a line
// with processes, starts production (F1), enters a product by its code and one by its EAN-13,
// looks at the station's small dialogs and closes the station.

#include <QDir>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

class ScriptedOperator : public QObject {
    Q_OBJECT
public:
    explicit ScriptedOperator(const QString &screenshotDir, QObject *parent = nullptr);
    ~ScriptedOperator() override;

    int screenshots() const { return m_count; }
    bool failed() const { return m_failed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handle(QWidget *window);
    void screenshot(QWidget *window);
    void stationTour(QWidget *station);

    QDir m_dir;
    int m_count = 0;
    bool m_failed = false;
    QTimer m_watchdog;
    QSet<QWidget *> m_seen;
    bool m_loggedIn = false;
    bool m_stationSeen = false;
    QPointer<QWidget> m_login;
};
