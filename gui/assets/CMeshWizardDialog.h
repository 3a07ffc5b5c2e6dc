#pragma once

#include <QDialog>

class CAssets;
class QComboBox;
class QPushButton;
class QRadioButton;

// Asks what to do with a mesh that just joined the library: nothing more, use it as a material's
// cutout, or start something in the scene with it. It only collects the answer; its caller acts.
class CMeshWizardDialog : public QDialog
{
    Q_OBJECT

public:
    // The materials listed are those of pAssets (null: the active tree's library).
    explicit CMeshWizardDialog(QWidget* pParent = nullptr, const CAssets* pAssets = nullptr);

    // The library index of the chosen material; -1 without one.
    int ChosenMaterialIndex() const;

    // Disables a choice nothing carries out yet, saying why.
    static void MarkNotAvailable(QRadioButton* pChoice, QPushButton* pPicture);

public slots:
    void ButtonPressed();
    // Kept for the Help button; there is no help page for the wizard.
    void Help() {}

public:
    // The form
    QRadioButton* m_pNothing = nullptr;
    QRadioButton* m_pAssignToMaterial = nullptr;
    QComboBox* m_pMaterial = nullptr;
    QRadioButton* m_pOff = nullptr;
    QRadioButton* m_pAround = nullptr;
    QRadioButton* m_pScene = nullptr;
    QRadioButton* m_pProxy = nullptr;
    QPushButton* m_pOffPic = nullptr;
    QPushButton* m_pAroundPic = nullptr;
    QPushButton* m_pScenePic = nullptr;
    QPushButton* m_pProxyPic = nullptr;
    QPushButton* m_pHelp = nullptr;
    QPushButton* m_pOK = nullptr;
};
