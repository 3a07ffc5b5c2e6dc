#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/SGUID.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelDisplayObject.h"

#include <QString>

class IAnchorSubject;

// The gizmo's handle on a node's anchor values: it stands where the node stands, turned as the node
// is turned, and writes every move and turn back into the node's "Common:Anchor:..." properties,
// expressed in the node's placement frame.
class CAnchor : public ZelDisplayObject, public CArborvaneBaseObject
{
public:
    // The owner is kept for the window that made the anchor; the anchor does not use it.
    explicit CAnchor(void* pOwner);
    ~CAnchor() override;

    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    // A move or turn of the anchor itself reaches the node.
    void InvalidateTransform(bool bFromAncestor) override;
    bool CountsForBounds() const override;
    bool Supports3DRendering() const override;
    bool IsPlacedFirst() const override;
    // The three axes, faint where geometry hides them, and the centre dot, in the second pass.
    void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass) override;
    bool AppliesGizmoPivot() const override;
    void GetParentWorldMatrix(SMatrix4x4& matOut) const override;
    // The fast placement of the viewport.
    void OnManipulated(const SVector3& vecPoint, const SVector3& vecViewDirection, bool bAim,
                       ZelDisplayObject* pUnderCursor, const SVector3& vecRayStart, const SVector3& vecRayEnd) override;

    void Attach(IAnchorSubject* pNode);
    IAnchorSubject* GetNode() const { return m_pNode; }
    // Copies position, frames and anchor offset from the attached node again.
    void UpdateFromProperties();
    // Turns the anchor's z axis towards the viewer.
    void AlignWithLookVector();
    void PlaceAtSurfacePoint(const SVector3& vecPoint, bool bAim);
    // Moves the node's anchor offset so that the node stands at the point.
    void MoveToPoint(const SVector3& vecPoint);
    // Turns the node's anchor so that its z axis points at the point.
    void AimAtPoint(const SVector3& vecPoint);
    const SGUID& GetAnchorGuid() const { return m_guidID; }
    void SetDrawEnabled(bool bEnabled) { m_bDrawEnabled = bEnabled; }
    bool IsDrawEnabled() const { return m_bDrawEnabled; }

private:
    void CopyFromNode();
    // Writes the axis and angle of a rotation given in the node's placement frame.
    void WriteNodeRotation(SMatrix3x3 matRotation, const SMatrix3x3& matPlacementInverse);
    void RequestAnchorRefresh();

    ZelProperty* m_pAlignAction = nullptr;
    void* m_pOwner = nullptr;             // not owned
    SGUID m_guidID;
    IAnchorSubject* m_pNode = nullptr;    // not owned
    SVector3 m_vecNodePosition;
    SMatrix3x3 m_matNodeFrame;
    SVector3 m_vecBaseOffset;
    bool m_bUpdating = false;
    bool m_bDrawEnabled = true;
};
