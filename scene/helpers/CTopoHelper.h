#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/SVector3.h"
#include "framework/ZelDisplayObject.h"

#include <QString>

class IRegionEndOwner;

// The draggable dot of one region end of a mesh converter: moving it moves the end; its buttons centre
// it on the parent mesh or copy and paste its placement. Made again by each compute, never saved.
class CTopoHelper : public ZelDisplayObject, public CArborvaneBaseObject
{
public:
    CTopoHelper(IRegionEndOwner* pOwner, int nIndex, float fSizeScale, const float afColor[3]);
    // The owner forgets its helper first.
    ~CTopoHelper() override;

    void SetSelected(bool bSelected) override;
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    // A move of the dot moves the owner's end.
    void InvalidateTransform(bool bFromAncestor) override;
    bool RecordsManipulationUndo() const override;
    // A drag records the owner's ends once, as they were before it.
    void BeforeManipulation() override;
    // The ends live in the owner's data; the dot is made again from them.
    ZelPropertyContainer* GetUndoSubject() override;
    bool CountsForBounds() const override;
    bool Supports3DRendering() const override;
    bool IsCollectedWhenSelected() const override;
    // A textured dot of constant screen size that shows through geometry in the second pass.
    void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass) override;
    void OnManipulated(const SVector3& vecPoint, const SVector3& vecViewDirection, bool bAim,
                       ZelDisplayObject* pUnderCursor, const SVector3& vecRayStart, const SVector3& vecRayEnd) override;

    void PlaceAtSurfacePoint(ZelDisplayObject* pUnderCursor, const SVector3& vecRayStart, const SVector3& vecRayEnd);
    IRegionEndOwner* GetRegionOwner() const { return m_pOwner; }
    int GetIndex() const { return m_nIndex; }
    float GetSizeScale() const { return m_fSizeScale; }
    const float* GetDotColor() const { return m_afColor; }
    // Moves the dot without telling the owner.
    void SetTranslationQuietly(const SVector3& vecTranslation);

private:
    // An undo step of the owner's ends before this dot moves them.
    void RecordMoveUndo(const QString& strLabel);

    IRegionEndOwner* m_pOwner = nullptr; // not owned
    float m_afColor[3] = {};
    float m_fSizeScale = 1.0f;
    int m_nIndex = 0;
    bool m_bUpdating = false;
    // Where the dot stood when the owner last heard of it or placed it.
    SVector3 m_vecReported;
    // Whether the last ordinary draw showed the dot; picking draws follow it.
    bool m_bDrawable = false;
    ZelProperty* m_pCenter = nullptr;
    ZelProperty* m_pCopyPlacement = nullptr;
    ZelProperty* m_pPastePlacement = nullptr;
};
