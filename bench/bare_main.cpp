#include <QMainWindow>

#include "ExposedQuit.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.resize(640, 420);
    w.show();
    ExposedQuit quit(&w);
    return app.exec();
}
