#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/ZelDisplayObject.h"

#include <QString>

class CTreeModel;
class GLUquadric;
struct SVector3;

// A simple collision volume of the tree, a sphere or a capsule, handed on to exports. A sphere is
// centred on the local origin; a capsule runs from the origin along local +Z to (0, 0, Height), with a
// hemisphere of the same radius at each end.
class CCollisionObject : public ZelDisplayObject, public CArborvaneBaseObject
{
public:
    static constexpr int knSphere = 0;
    static constexpr int knCapsule = 1;

    explicit CCollisionObject(CTreeModel* pOwner);
    ~CCollisionObject() override;

    // A selected collision object is always shown.
    void SetSelected(bool bSelected) override;
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    // Keeps the local box and the enabled state of Height current.
    void Update() override;
    void DrawBoundingBox(int nLevel, bool bSkip, const SCameraView& view) override;
    // Wire outline in the first pass, translucent shaded volume in the second.
    bool Supports3DRendering() const override;
    void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass) override;
    void ReleaseDisplayResources() override;
    // The sphere, or the capsule's cylinder and two clipped hemispheres, in the local frame.
    void DrawShape();
    // Cylinder stacks of a capsule: about one per third of the radius along its height, at least 1.
    static int CapsuleStacks(float fHeight, float fRadius);

    // The end point is written for a capsule only; a sphere leaves it as the caller set it.
    void GetShape(SVector3& vecCentre, float& fRadius, bool& bCapsule, SVector3& vecEnd, QString& strUserData);
    // Replaces the whole placement; a capsule gets its Height from the distance of its two points.
    void SetShape(const SVector3& vecCentre, float fRadius, bool bCapsule, const SVector3& vecEnd);
    // Radius, Height and position times the factor; the rotation stays.
    void Scale(float fFactor);
    bool IsCapsule();

private:
    void FreeQuadric();
    GLUquadric* m_pQuadric = nullptr; // from the first draw
    ZelProperty* m_pRadius = nullptr;
    ZelProperty* m_pHeight = nullptr;
    ZelProperty* m_pType = nullptr;
    ZelProperty* m_pUserData = nullptr;
};
