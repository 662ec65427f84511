// A native Wayland test client made with Qt: one top-level window with the application id and title given on the
// command line, driven through standard input one command a line, each answered "ok":
//   title TEXT    sets the window's title
//   dialog TEXT   opens a dialog of the window titled TEXT
//   close         closes the dialog
//   quit          ends the program
// It prints "ready" once the window is shown. Run it with QT_QPA_PLATFORM=wayland and WAYLAND_DISPLAY set.
//
// Usage: pestrel_wayland_client --app-id ID --title TEXT

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSocketNotifier>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    QString appId = QStringLiteral("io.pestrel.WaylandProbe");
    QString title = QStringLiteral("Wayland probe");
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (option == QLatin1String("--app-id")) appId = value;
        if (option == QLatin1String("--title")) title = value;
    }
    QApplication app(argc, argv);
    // Qt's Wayland platform sends this as the window's application id.
    QGuiApplication::setDesktopFileName(appId);

    QWidget window;
    window.setWindowTitle(title);
    window.resize(320, 200);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(title));
    window.show();
    QDialog* dialog = nullptr;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::quit();
            return;
        }
        const QString text = QString::fromStdString(line);
        const QString command = text.section(QLatin1Char(' '), 0, 0);
        const QString argument = text.section(QLatin1Char(' '), 1);
        if (command == QLatin1String("title")) {
            window.setWindowTitle(argument);
        } else if (command == QLatin1String("dialog")) {
            delete dialog;
            dialog = new QDialog(&window);
            dialog->setWindowTitle(argument);
            dialog->resize(200, 100);
            dialog->show();
        } else if (command == QLatin1String("close")) {
            delete dialog;
            dialog = nullptr;
        } else if (command == QLatin1String("quit")) {
            QCoreApplication::quit();
        }
        std::printf("ok\n");
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}
