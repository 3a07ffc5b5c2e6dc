#pragma once

#include <QPushButton>

// The texture button of a material map tile: shows the map's file name and takes a dropped file.
class CMapTextureButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CMapTextureButton(QWidget* pParent = nullptr);

    // The file name without its folder; the whole path as the tooltip.
    void ShowFile(const QString& strPath);

signals:
    // The local path of the first file dropped.
    void FileDropped(const QString& strPath);

protected:
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
};
