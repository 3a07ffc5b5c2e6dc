#include "app/MainWindow.h"

#include "export/custom/CTreeGeometryCustomExporter.h"

MainWindow::MainWindow(QWidget* pParent)
    : QMainWindow(pParent)
{
    setWindowTitle("Arborvane");
    resize(1280, 800);
    ScanCustomExporters();
}

MainWindow::~MainWindow() = default;
