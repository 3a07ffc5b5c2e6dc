#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/SGUID.h"
#include "framework/SVector3.h"
#include "framework/ZelDisplayObject.h"

#include <QString>

#include <cstdint>
#include <vector>

class CGenerator;
class CTreeModel;
class IGeoCaptureHost;

// One dot of a mesh helper pair. The start dot holds a sequence of points picked on a mesh between
// itself and its end dot (its buddy) and sends it to the tree as the hand-drawn spine of a new node;
// the end dot only marks the last point and hands its actions to the start dot.
class CGeoCapture : public ZelDisplayObject, public CArborvaneBaseObject
{
public:
    static constexpr std::int32_t knStart = 0;
    static constexpr std::int32_t knEnd = 1;

    CGeoCapture(CTreeModel* pModel, IGeoCaptureHost* pHost);
    // The buddy forgets this dot.
    ~CGeoCapture() override;

    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    // Keeps the ends of the sequence on the two dots.
    void InvalidateTransform(bool bFromAncestor) override;
    bool CountsForBounds() const override;
    bool Supports3DRendering() const override;
    // A textured dot of constant screen size; a start dot with a buddy adds the point sequence.
    void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass) override;
    // The sequence as a wide line strip, from a copy of the points taken on this thread.
    void DrawSequence(bool bOverlayPass);
    // The fast placement of the viewport.
    void OnManipulated(const SVector3& vecPoint, const SVector3& vecViewDirection, bool bAim,
                       ZelDisplayObject* pUnderCursor, const SVector3& vecRayStart, const SVector3& vecRayEnd) override;
    void OnNodePicked(CNode* pNode) override;
    void OnPointPicked(const SVector3& vecPoint, const SVector3& vecRayStart, const SVector3& vecRayEnd,
                       CNode* pNode) override;
    QString GetPickPrompt(int nKind) override;

    void PlaceAtSurfacePoint(const SVector3& vecPoint, ZelDisplayObject* pUnderCursor, const SVector3& vecRayStart,
                             const SVector3& vecRayEnd);
    // Makes the other dot this one's buddy and remembers its identifier; null forgets the buddy.
    void SetBuddy(CGeoCapture* pOther);
    CGeoCapture* GetBuddy() const { return m_pBuddy; }
    std::int32_t GetCaptureType() const { return m_eType; }
    void SetCaptureType(std::int32_t eType) { m_eType = eType; }
    const SGUID& GetCaptureGuid() const { return m_guidID; }
    const SGUID& GetBuddyGuid() const { return m_guidBuddyID; }
    float GetSuggestedRadius() const { return m_fSuggestedRadius; }
    const std::vector<SVector3>& GetSequence() const { return m_aSequence; }

    // The sequence becomes the two dot positions; false, reported, without a buddy.
    bool ResetSequence();
    // The sequence resampled to ten points per point, or the two dot positions while it is empty.
    void BuildSpinePoints(std::vector<SVector3>& aPoints);
    void SendAsNewSpineGenerator(CNode* pPicked, const std::vector<SVector3>& aPoints);
    void SendToGenerator(CNode* pPicked, CGenerator* pGenerator, const std::vector<SVector3>& aPoints);

private:
    // The dot whose sequence an action works on: this start dot, or an end dot's unselected buddy.
    CGeoCapture* GetTargetDot();

    CTreeModel* m_pModel = nullptr;       // not owned
    IGeoCaptureHost* m_pHost = nullptr;   // not owned
    std::int32_t m_eType = knStart;
    CGeoCapture* m_pBuddy = nullptr;      // not owned
    SGUID m_guidID;
    SGUID m_guidBuddyID;
    ZelProperty* m_pSetSequence = nullptr;
    ZelProperty* m_pClearSequence = nullptr;
    ZelProperty* m_pSendSpine = nullptr;
    ZelProperty* m_pSelectBuddy = nullptr;
    std::vector<SVector3> m_aSequence;
    float m_fSuggestedRadius = -1.0f;
    // Set by the first ordinary draw: picking draws need a dot that has been seen.
    bool m_bDrawnOnce = false;
};
