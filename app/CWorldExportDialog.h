#pragma once

#include <QDialog>

class QComboBox;
class QSpinBox;

// The choices of the world-building export: where each instance's name comes from, how many
// tiles repeat the tree's placements along each side, and the file's format.
class CWorldExportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CWorldExportDialog(QWidget* pParent = nullptr);

    // 0 the mesh's file, 1 the mesh's name, 2 the material's name, 3 the generator's name.
    int GetNameSource() const;
    void SetNameSource(int nSource);
    int GetTileCount() const;
    void SetTileCount(int nTiles);
    // 0 the ASCII world-building file, 1 the forest file.
    int GetFormat() const;
    void SetFormat(int nFormat);

private:
    QComboBox* m_pNameSource = nullptr;
    QSpinBox* m_pTiles = nullptr;
    QComboBox* m_pFormat = nullptr;
};
