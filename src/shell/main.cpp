#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel l(QStringLiteral("乘风彩票趋势分析"));
    l.show();
    return app.exec();
}
