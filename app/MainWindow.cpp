#include "app/MainWindow.h"

MainWindow::MainWindow(QWidget* pParent)
    : QMainWindow(pParent)
{
    setWindowTitle("Arborvane");
    resize(1280, 800);
}

MainWindow::~MainWindow() = default;
