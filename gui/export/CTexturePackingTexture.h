#pragma once

#include "export/TexturePackerFiles.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;

// One output texture of the texture packing dialog: its suffix, type, sRGB flag and the source of
// each of its four channels.
class CTexturePackingTexture : public QWidget
{
    Q_OBJECT

public:
    // nCounter numbers the row: the first a dialog makes has no suffix, later ones "_tex<n+1>".
    CTexturePackingTexture(QWidget* pParent, int nCounter);

    TexturePackerFiles::STexture GetTexture() const;
    // Deleted by the user and waiting for the event loop to go.
    bool IsDeleted() const { return m_bDeleted; }

    QLineEdit* m_pSuffix = nullptr;
    QComboBox* m_pType = nullptr;
    QCheckBox* m_pSrgb = nullptr;
    QComboBox* m_pFromR = nullptr;
    QComboBox* m_pChannelR = nullptr;
    QComboBox* m_pFromG = nullptr;
    QComboBox* m_pChannelG = nullptr;
    QComboBox* m_pFromB = nullptr;
    QComboBox* m_pChannelB = nullptr;
    QComboBox* m_pFromA = nullptr;
    QComboBox* m_pChannelA = nullptr;
    QToolButton* m_pDelete = nullptr;
    QGroupBox* m_pGroup = nullptr;

public slots:
    void Delete();
    void FixChannel(int nIndex);

private:
    void EnableChannels();
    bool m_bDeleted = false;
    std::array<QComboBox*, 4> Sources() const { return {m_pFromR, m_pFromG, m_pFromB, m_pFromA}; }
    std::array<QComboBox*, 4> Components() const { return {m_pChannelR, m_pChannelG, m_pChannelB, m_pChannelA}; }
};
