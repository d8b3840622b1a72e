#pragma once
// The scripted operator of the demo: watches every window the station opens, saves a
// screenshot of it, and plays the operator's part so that the session runs without anybody
// at the terminal: logs in as the demo operator on a line without processes, moves to a line
// with processes, starts production (F1), enters a product by its code and one by its EAN-13,
// weighs boxes on the scale simulator (F5, automatic weighing, a second product, three labels
// from one weighing), keeps every label the printer port receives, looks at the station's
// small dialogs and closes the station.

#include <QDir>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>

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

    using KeyFn = std::function<void(QWidget *, int)>;
    using ProductFn = std::function<void(QWidget *, const QString &)>;
    void weighingTour(QPointer<QWidget> station, KeyFn key, ProductFn product);
    void quantityWindow(QWidget *window);
    void finalTour(QPointer<QWidget> station);
    // pallet_tour.cpp
    void palletTour(QPointer<QWidget> station, KeyFn key, std::function<void()> then);
    // Back on the sausage line's order and product, where the reversal steps find their boxes.
    void backToSausages(QPointer<QWidget> station, KeyFn key, std::function<void()> then);
    void balanceAndItems(QPointer<QWidget> station, KeyFn key, std::function<void()> then);
    void openProduct(QPointer<QWidget> station, KeyFn key, const QString &line, const QString &code,
                     std::function<void()> then);
    // prelabel_tour.cpp: a pre-label read and weighed, a box of internal labels, a stop (F12).
    void preLabelTour(QPointer<QWidget> station, KeyFn key, ProductFn product, std::function<void()> then);
    bool preLabelWindow(QWidget *window);
    void chooseStationLine(QPointer<QWidget> station, const QString &part);
    void waitUntil(const char *what, int timeoutMs, std::function<bool()> done, std::function<void()> then);
    // The station's print button is enabled: a box can be confirmed.
    static bool canConfirm(const QPointer<QWidget> &station);
    // Where a key goes: the control with the keyboard when it is the station's, else the station.
    static QWidget *keyTarget(const QPointer<QWidget> &station);
    QString printerPort() const;
    bool newLabelPrinted();

    // frozen_server_tour.cpp: a box confirmed while the server does not answer, refused; the
    // next one issued once it answers again, with no new login.
    void frozenServerTour(QPointer<QWidget> station, KeyFn key, std::function<void()> then);
    // reversal_tour.cpp: the reversal of the last box (Alt+F11), a reversal by F11, a second
    // copy (F10) and the last label (F8); reversalWindow plays the windows they open.
    void reversalTour(QPointer<QWidget> station, KeyFn key, std::function<void()> then);
    bool reversalWindow(QWidget *window);
    int m_reversalStep = 0;

    QDir m_dir;
    int m_count = 0;
    bool m_failed = false;
    QTimer m_watchdog;
    QSet<QWidget *> m_seen;
    bool m_loggedIn = false;
    bool m_stationSeen = false;
    QPointer<QWidget> m_login;
    // Labels seen on the printer port: the last one kept, the last look, how many were kept.
    QByteArray m_lastLabel, m_previousLook;
    int m_labels = 0;
    bool m_multiLabel = false, m_multiLabelDone = false;
    bool m_preLabelRead = false, m_internalLabelsRead = false;
};
