#pragma once

#include "gui/kit/CClickAwayDialog.h"

class QCheckBox;
struct SImportOptions;

// Asks which kinds of objects and assets a tree import takes from the other file. Every run starts
// with everything chosen.
class CTreeImportDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CTreeImportDialog(QWidget* pParent = nullptr);

    // Node edits only come with the generators, whatever the state of their box.
    void GetChoices(SImportOptions& choices) const;

public slots:
    void Update();

private:
    QCheckBox* m_pGenerators = nullptr;
    QCheckBox* m_pNodes = nullptr;
    QCheckBox* m_pForces = nullptr;
    QCheckBox* m_pMaterials = nullptr;
    QCheckBox* m_pMeshes = nullptr;
    QCheckBox* m_pDisplacements = nullptr;
    QCheckBox* m_pMasks = nullptr;
    QCheckBox* m_pCollision = nullptr;
    QCheckBox* m_pCameras = nullptr;
};
