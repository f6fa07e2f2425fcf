#include "Corvale/AppDelegate.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    corvale::AppDelegate delegate(corvale::UpdateGate::shared());
    QObject::connect(&delegate, &corvale::AppDelegate::terminateRequested, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &delegate, [&delegate] {
        if (delegate.applicationShouldTerminateAfterLastWindowClosed())
            QCoreApplication::quit();
    });
    delegate.applicationDidFinishLaunching();
    QStringList urls = QCoreApplication::arguments();
    urls.removeFirst();
    delegate.openURLs(urls);
    return application.exec();
}
