// SIGTERM while the event loop runs: the loop quits normally, so what runs at quit (aboutToQuit, the destructors
// after exec) still runs, and the process is not killed by the signal.

#include <QCoreApplication>
#include <QTimer>
#include <QtTest>

#include <csignal>

#include "toolkit/core/quit_signals.h"

class TestQuitSignals : public QObject {
    Q_OBJECT
private slots:
    void terminationQuitsTheEventLoop() {
        QVERIFY(pestrel::quitOnTerminationSignals());
        QVERIFY(!pestrel::quitOnTerminationSignals());  // once per process
        bool cleanedUp = false;
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [&cleanedUp] { cleanedUp = true; });
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        // Were the signal not taken, the process would end here and the test report nothing.
        QTimer::singleShot(10000, [] { QCoreApplication::exit(2); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(cleanedUp);
    }
};

QTEST_GUILESS_MAIN(TestQuitSignals)
#include "tst_quit_signals.moc"
