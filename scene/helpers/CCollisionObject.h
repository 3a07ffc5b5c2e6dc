#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/ZelDisplayObject.h"

#include <QString>

class CTreeModel;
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

    // The end point is written for a capsule only; a sphere leaves it as the caller set it.
    void GetShape(SVector3& vecCentre, float& fRadius, bool& bCapsule, SVector3& vecEnd, QString& strUserData);
    // Replaces the whole placement; a capsule gets its Height from the distance of its two points.
    void SetShape(const SVector3& vecCentre, float fRadius, bool bCapsule, const SVector3& vecEnd);
    // Radius, Height and position times the factor; the rotation stays.
    void Scale(float fFactor);
    bool IsCapsule();

private:
    ZelProperty* m_pRadius = nullptr;
    ZelProperty* m_pHeight = nullptr;
    ZelProperty* m_pType = nullptr;
    ZelProperty* m_pUserData = nullptr;
};
