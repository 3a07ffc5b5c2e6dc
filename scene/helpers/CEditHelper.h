#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/SAxisAngle.h"
#include "framework/SVector3.h"
#include "framework/ZelDisplayObject.h"

#include <QString>

class IVertexEditTarget;

// The invisible gizmo handle of the vertices selected in freehand vertex editing: moving or turning it
// moves or turns them, by what changed since the drag began.
class CEditHelper : public ZelDisplayObject, public CArborvaneBaseObject
{
public:
    CEditHelper();
    ~CEditHelper() override;

    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    void InvalidateTransform(bool bFromAncestor) override;
    // The vertex record keeps its own undo step.
    bool RecordsManipulationUndo() const override;
    bool CountsForBounds() const override;
    bool Supports3DRendering() const override;
    void BeforeManipulation() override;

    // Null while no node's vertices are edited; the helper then only moves itself.
    void SetTarget(IVertexEditTarget* pTarget) { m_pTarget = pTarget; }
    IVertexEditTarget* GetTarget() const { return m_pTarget; }
    // A drag starts: the placement now is what later moves are measured from.
    void BeginManipulation();

private:
    SVector3 m_vecStartTranslation;
    SAxisAngle m_sStartRotation;
    IVertexEditTarget* m_pTarget = nullptr; // not owned
};
