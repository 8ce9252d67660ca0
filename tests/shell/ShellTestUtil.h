#pragma once
// Driving modal boxes from a test: the action runs on the first visible
// top-level window of type T as soon as it appears (while the modal loop of
// the code under test runs).

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace cf::test {

template <class T>
void whenShown(std::function<void(T*)> action, int* seen = nullptr) {
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, action, seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<T*>(w);
            if (box && box->isVisible()) {
                t->stop();
                t->deleteLater();
                if (seen) ++*seen;
                action(box);
                return;
            }
        }
    });
    t->start();
}

}  // namespace cf::test
