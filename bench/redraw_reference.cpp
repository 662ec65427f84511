// The floor under the running-session figures: a bare Qt window that does nothing but show a minutes:seconds
// label and change it once a second, as Pestrel's countdown does. session_process.py measures it beside the
// program, on the same desktop, so a figure of the program can be read against what Qt's own wake-up, repaint and
// flush cost on the machine at hand. The digits are 64 px, the largest size Qt's raster engine draws from its
// glyph cache (larger text is filled as outlines, which the countdown avoids with images of its own).

#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label;
    label.setAlignment(Qt::AlignCenter);
    label.setStyleSheet(QStringLiteral("background: #0f1217; color: #ffb02e;"));
    QFont font = label.font();
    font.setPixelSize(64);
    font.setBold(true);
    label.setFont(font);
    label.resize(480, 400);
    label.setWindowTitle(QStringLiteral("redraw reference"));
    label.show();

    int remaining = 25 * 60;
    QTimer second;
    second.setTimerType(Qt::PreciseTimer);
    QObject::connect(&second, &QTimer::timeout, &label, [&label, &remaining] {
        remaining = remaining > 0 ? remaining - 1 : 25 * 60;
        label.setText(QStringLiteral("%1:%2")
                          .arg(remaining / 60, 2, 10, QLatin1Char('0'))
                          .arg(remaining % 60, 2, 10, QLatin1Char('0')));
    });
    second.start(1000);
    return QApplication::exec();
}
