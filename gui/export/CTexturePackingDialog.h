#pragma once

#include "gui/kit/CClickAwayDialog.h"

#include <vector>

class CTexturePackingTexture;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// "Texture Packing Setup": the user lays out a new texture packer, output by output, and on
// acceptance its definition and packing function are written into the user's texture_packing folder.
class CTexturePackingDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CTexturePackingDialog(QWidget* pParent);

    // Writes both files from the rows; the packer's name, or empty when nothing was written (the
    // user was told why, or declined to replace a packer of that name).
    QString SavePacking();
    // The rows in display order, without those deleted.
    std::vector<CTexturePackingTexture*> Rows() const;

    QLineEdit* m_pName = nullptr;
    QScrollArea* m_pScrollArea = nullptr;
    QWidget* m_pTextures = nullptr;
    QPushButton* m_pAdd = nullptr;

public slots:
    void Add();
    void Help();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    QVBoxLayout* m_pTextureLayout = nullptr;
};
