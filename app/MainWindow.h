#pragma once

#include <QMainWindow>

// The program's one main window; each open tree gets a window inside it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* pParent = nullptr);
    ~MainWindow() override;
};
