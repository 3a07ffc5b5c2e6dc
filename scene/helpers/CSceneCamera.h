#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/SBox.h"
#include "framework/ZelDisplayObject.h"
#include "scene/helpers/SCameraMatrices.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CFbxSceneLoaderAPI;
class CSceneCameraOwner;

// A camera placed in a tree's scene, from which images are rendered and material textures
// captured: perspective, an orthographic capture box, or a camera taken from an FBX file whose
// pose follows the timeline.
class CSceneCamera : public ZelDisplayObject, public CArborvaneBaseObject
{
public:
    enum ECameraKind : std::int32_t
    {
        kPerspective = 0,
        kOrthographic = 1,
        kFbx = 2,
    };

    // Properties in creation order.
    enum ECameraProperty
    {
        CP_TYPE,
        CP_WIDTH,
        CP_HEIGHT,
        CP_DEPTH,
        CP_FOV,
        CP_NEAR,
        CP_FAR,
        CP_ICON_SCALE,
        CP_OVERLAY_SHOW,
        CP_OVERLAY_SIZE,
        CP_EXPORT_RESOLUTION,
        CP_EXPORT_CUSTOM,
        CP_EXPORT_MATERIAL,
        CP_RENDER_RESOLUTION,
        CP_RENDER_WIDTH,
        CP_RENDER_HEIGHT,
        CP_RENDER_PHOTO,
        CP_RENDER_IMAGE,
        CP_FBX_FILENAME,
        CP_FBX_CAMERAS,
        CP_FBX_SCALE,
        CP_COUNT
    };

    // A rectangle of the viewing frustum in the camera's frame (x right, y forward, z up).
    struct SFrustumRectangle
    {
        SVector3 m_vecMin;
        SVector3 m_vecMax;
    };

    explicit CSceneCamera(CSceneCameraOwner* pOwner);
    ~CSceneCamera() override;

    // Display-object operations
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    QString GetPropertyDescription(ZelProperty* pProperty) override;
    bool IsPropertyShown(ZelProperty* pProperty) override;
    // The icon in the first pass and, when selected, the volume the camera captures.
    bool Supports3DRendering() const override;
    void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass) override;
    // The inset of what the camera sees in the view's lower-left corner, as "Overlay:Show" asks.
    void DrawOverlay(const SCameraView& view) override;
    // The inset's window rectangle (x, y, width, height) in a view of the given size.
    void GetOverlayRect(int nViewWidth, int nViewHeight, int anRect[4]);
    void DrawPerspective(const SCameraView& view);
    void DrawOrthographic(const SCameraView& view);
    void DrawFbxCamera(const SCameraView& view);
    // The frustum of near and far rectangles with the lines from the eye to the far corners.
    static void DrawFrustum(const SFrustumRectangle& rectNear, const SFrustumRectangle& rectFar);
    // The twelve edges of the box between two corners.
    static void DrawBoxEdges(const SVector3& vecMin, const SVector3& vecMax);

    ZelProperty* GetCameraProperty(ECameraProperty eProperty) const { return m_apProperties[size_t(eProperty)]; }
    std::int32_t GetKind() const { return m_nKind; }

    // Sizes
    float GetAspectRatio();
    void GetRenderResolution(std::int32_t& nWidth, std::int32_t& nHeight);
    std::int32_t GetExportSize();
    void GetExportResolution(std::int32_t& nWidth, std::int32_t& nHeight);
    float GetOrthoWidth() const { return m_fWidth; }
    float GetOrthoHeight() const { return m_fHeight; }
    float GetOrthoDepth() const { return m_fDepth; }
    const SFrustumRectangle& GetNearRectangle() const { return m_nearRectangle; }
    const SFrustumRectangle& GetFarRectangle() const { return m_farRectangle; }
    void UpdateFrustum();

    // Animated cameras
    // The record of the owner's timeline frame; a default record when there are none.
    SCameraMatrices GetCurrentFrame() const;
    // What sampling a file's camera stores: the records of frames nFirst, nFirst + 1, ...
    void SetFrameRecords(std::int32_t nFirst, const std::vector<SCameraMatrices>& aRecords);
    const std::vector<SCameraMatrices>& GetFrameRecords() const { return m_aFrames; }
    std::int32_t GetFirstFrame() const { return m_nFirstFrame; }
    std::int32_t GetLastFrame() const { return m_nLastFrame; }
    bool IsCurrentFrameOrthographic() const { return m_bOrthographicFrame; }
    const QString& GetFbxCameraName() const { return m_strFbxCamera; }
    // The projection's lens when looking through an FBX camera at the owner's frame: field of view,
    // aspect, near, far, orthographic width and height; the matrices go where asked.
    std::array<float, 6> UpdateFromFbxCamera(SMatrix4x4* pProjection = nullptr, SMatrix4x4* pModelView = nullptr);
    void LoadFbxFile();
    void SampleFbxCamera();
    // The tree window's camera import: the file's camera nIndex becomes this camera.
    void LoadCamera(const QString& strPath, std::int32_t nIndex, bool bKeepName);

private:
    // Icon 0 (orthographic), 1 (perspective) or 2 (FBX), shared by every camera, loaded once.
    static struct SSceneModel& LoadIconModel(int nIcon);
    // Draws an icon with the camera's material.
    void DrawIcon(int nIcon);
    void CreateCameraProperties();
    bool IsChanged(ECameraProperty eProperty) const;

    CSceneCameraOwner* m_pCameraOwner = nullptr; // not owned
    // Replaced by the first update: every new property starts changed.
    std::int32_t m_nKind = kOrthographic;
    std::array<ZelProperty*, CP_COUNT> m_apProperties{};
    SFrustumRectangle m_nearRectangle;
    SFrustumRectangle m_farRectangle;
    float m_fWidth = 5.0f;
    float m_fHeight = 5.0f;
    float m_fDepth = 2.0f;
    std::int32_t m_nFbxCamera = -1;
    QString m_strFbxCamera;
    std::int32_t m_nFirstFrame = 0;
    std::int32_t m_nLastFrame = 0;
    SBox m_boxSampled;
    bool m_bOrthographicFrame = false;
    std::vector<SCameraMatrices> m_aFrames;
    // The loaded FBX file; null until one is loaded.
    std::unique_ptr<CFbxSceneLoaderAPI> m_pFbxLoader;
};
