#include <QApplication>

#include "app/quorvane_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    CQuorvaneApp theApp;
    theApp.InitInstance();
    return 0;
}
