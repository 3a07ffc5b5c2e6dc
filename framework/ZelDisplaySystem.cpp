/*
 * Supplies a display system whose drawing, mouse and scene hooks do nothing, and keeps its window
 * size, redraw request, view flag and view record in a ZelDisplaySystemDef. Apart from that, free
 * functions share one viewport rectangle and three reverse flags among all display systems.
 * SetViewport only records the rectangle; WindowToViewport and SetSubViewport add its origin
 * later, so it has to be called before them for each view that paints.
 */
#include "framework/ZelDisplaySystem.h"

#include <GL/glew.h>

#include <cstring>

class ZelDisplaySystemDef
{
public:
    explicit ZelDisplaySystemDef(ZelDisplaySystem* pOwner) : m_pOwner(pOwner) {}
    ~ZelDisplaySystemDef() { m_pOwner = nullptr; }

    bool SkipsClear() const { return false; }
    void Zoom(int /*nKind*/) {}

    ZelDisplaySystem* m_pOwner;
    // Starts true, so a new display system asks for its first paint without a call to
    // RequestRedraw.
    bool m_bRedraw = true;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    bool m_bViewFlag = true;
    std::uint8_t m_auViewRecord[ZelDisplaySystem::kViewRecordSize] = {};
};

namespace
{

struct SViewportRect
{
    int m_nX = 0;
    int m_nY = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    // A window width or height of 0 means that no usable viewport has been recorded;
    // SetSubViewport then does nothing.
    int m_nWindowWidth = 0;
    int m_nWindowHeight = 0;
};

// Only one view paints at a time, on the GUI thread.
SViewportRect g_viewport;
// Order: panning, rotating, zooming; the setter and getter below both rely on it.
bool g_abReverse[3] = {false, false, false};

} // namespace

ZelDisplaySystem::ZelDisplaySystem() : m_pDef(std::make_unique<ZelDisplaySystemDef>(this))
{
    SetName(QStringLiteral("Display System Template"));
}

// Defined here because destroying the state object needs the complete ZelDisplaySystemDef, which
// only this file has.
ZelDisplaySystem::~ZelDisplaySystem() = default;

SGUID ZelDisplaySystem::GetClassId() const
{
    SGUID guid;
    guid.m_nData1 = 0x5a445359; // "ZDSY"
    guid.m_nData2 = 0x5354;
    guid.m_nData3 = 0x454d;
    return guid;
}

QString ZelDisplaySystem::GetTypeKey() const
{
    return QStringLiteral("DisplaySystem");
}

const float* ZelDisplaySystem::GetColor() const
{
    static const float s_afColor[4] = {0.85f, 0.5f, 0.9f, 1.0f};
    return s_afColor;
}

void ZelDisplaySystem::InitializeGL()
{
}

void ZelDisplaySystem::LoadResources()
{
}

void ZelDisplaySystem::ReleaseGL()
{
}

void ZelDisplaySystem::MouseDown(ZelMouseState& /*mouse*/)
{
}

void ZelDisplaySystem::MouseDoubleClick(ZelMouseState& /*mouse*/)
{
}

void ZelDisplaySystem::MouseUp(ZelMouseState& /*mouse*/)
{
}

void ZelDisplaySystem::MouseWheel(ZelMouseState& /*mouse*/, int /*nDelta*/)
{
}

bool ZelDisplaySystem::MouseMove(ZelMouseState& /*mouse*/, int /*nDeltaX*/, int /*nDeltaY*/, bool& /*bReanchor*/)
{
    return false;
}

void ZelDisplaySystem::Draw()
{
}

void ZelDisplaySystem::SetWindowSize(int nWidth, int nHeight)
{
    // Only stores the size: neither the OpenGL viewport nor the redraw request changes.
    m_pDef->m_nWidth = nWidth;
    m_pDef->m_nHeight = nHeight;
}

void ZelDisplaySystem::RequestRedraw()
{
    // A flag and not a count, so several requests before ClearRedraw lead to a single redraw.
    m_pDef->m_bRedraw = true;
}

void ZelDisplaySystem::AddObject(ZelDisplayObject* /*pObject*/)
{
}

void ZelDisplaySystem::RemoveObject(ZelDisplayObject* /*pObject*/)
{
}

void ZelDisplaySystem::AddSceneObject(ZelDisplayObject* /*pObject*/)
{
}

void ZelDisplaySystem::StartPicking(CArborvaneBaseObject* /*pRequester*/, int /*nKind*/)
{
}

void ZelDisplaySystem::RequestAnchorRefresh()
{
}

void ZelDisplaySystem::DrawCameraPreview(ZelDisplayObject* /*pCamera*/, const int /*anRect*/[4])
{
}

void ZelDisplaySystem::GetWindowSize(int& nWidth, int& nHeight) const
{
    nWidth = m_pDef->m_nWidth;
    nHeight = m_pDef->m_nHeight;
}

void ZelDisplaySystem::GetClearColor(float afColor[4]) const
{
    afColor[0] = afColor[1] = afColor[2] = afColor[3] = 0.0f;
}

// The OpenGL bits are 0x4000 for colour, 0x0400 for stencil and 0x0100 for depth, together 0x4500.
std::uint32_t ZelDisplaySystem::GetClearMask() const
{
    // Colour, depth and stencil buffer bits.
    return 0x4500;
}

bool ZelDisplaySystem::SkipsClear() const
{
    return m_pDef->SkipsClear();
}

void ZelDisplaySystem::Zoom(int nKind)
{
    m_pDef->Zoom(nKind);
}

void ZelDisplaySystem::SetViewRecord(const std::uint8_t* pRecord)
{
    // Copies the full kViewRecordSize bytes, so the caller's buffer must hold at least that many.
    // A null pointer keeps the previous record.
    if (pRecord != nullptr)
        std::memcpy(m_pDef->m_auViewRecord, pRecord, sizeof(m_pDef->m_auViewRecord));
}

const std::uint8_t* ZelDisplaySystem::GetViewRecord() const
{
    // Points into this object's own storage: it is valid only while the display system lives, and
    // the next SetViewRecord changes what it shows.
    return m_pDef->m_auViewRecord;
}

bool ZelDisplaySystem::IsRedrawRequested() const
{
    return m_pDef->m_bRedraw;
}

void ZelDisplaySystem::ClearRedraw()
{
    m_pDef->m_bRedraw = false;
}

void ZelDisplaySystem::SetViewFlag(bool bFlag)
{
    m_pDef->m_bViewFlag = bFlag;
}

bool ZelDisplaySystem::GetViewFlag() const
{
    return m_pDef->m_bViewFlag;
}

void SetViewport(int nX, int nY, int nWidth, int nHeight, int nWindowWidth, int nWindowHeight)
{
    // The values fill the members in their declared order, so reordering SViewportRect would mix
    // them up without an error.
    g_viewport = {nX, nY, nWidth, nHeight, nWindowWidth, nWindowHeight};
}

void GetViewport(int& nX, int& nY, int& nWidth, int& nHeight)
{
    nX = g_viewport.m_nX;
    nY = g_viewport.m_nY;
    nWidth = g_viewport.m_nWidth;
    nHeight = g_viewport.m_nHeight;
}

void WindowToViewport(int nX, int nY, int& nOutX, int& nOutY)
{
    // Adds the origin and nothing else: there is no flip of Y and no clamping. With the viewport
    // at (200, 50), the point (10, 20) becomes (210, 70).
    nOutX = nX + g_viewport.m_nX;
    nOutY = nY + g_viewport.m_nY;
}

void SetSubViewport(int nX, int nY, int nWidth, int nHeight)
{
    if (g_viewport.m_nWindowWidth == 0 || g_viewport.m_nWindowHeight == 0)
        return;
    // Whoever made the current context, the driver answers only while one is.
    if (glGetString(GL_VERSION) == nullptr)
        return;
    // The scissor box repeats the rectangle because glClear ignores the viewport and is confined
    // only by the scissor, once that test is enabled.
    glViewport(nX + g_viewport.m_nX, nY + g_viewport.m_nY, nWidth, nHeight);
    glScissor(nX + g_viewport.m_nX, nY + g_viewport.m_nY, nWidth, nHeight);
}

void SetAppOptionFlags(bool bReversePanning, bool bReverseRotating, bool bReverseZooming)
{
    // Takes effect only where a caller reads the flags back through GetAppOptionFlags; nothing is
    // redrawn or notified.
    g_abReverse[0] = bReversePanning;
    g_abReverse[1] = bReverseRotating;
    g_abReverse[2] = bReverseZooming;
}

void GetAppOptionFlags(bool& bReversePanning, bool& bReverseRotating, bool& bReverseZooming)
{
    bReversePanning = g_abReverse[0];
    bReverseRotating = g_abReverse[1];
    bReverseZooming = g_abReverse[2];
}
