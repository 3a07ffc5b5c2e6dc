#include "nodes/stitch/CStitchNode.h"

#include "framework/SCameraView.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"

#include <GL/glew.h>

#include <algorithm>

namespace
{
void StitchDrawVertex(const SVector3& v)
{
    glVertex3f(v.x, v.y, v.z);
}
} // namespace

void CStitchNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    if (TestState(NS_DELETED) || TestState(NS_REMOVED) || IsHiddenOrIsolated() ||
        (m_pGenerator != nullptr && (m_pGenerator->IsFullyHidden() || m_pGenerator->IsHiddenOrIsolated())))
        return;
    // The placing aids show while nodes are edited, or while the stitch or its generator is selected.
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    const bool bNodeEditing = pApp != nullptr && pApp->GetManipulatorMode() == 1;
    if (bNodeEditing || bSelected)
    {
        glPushAttrib(GL_CURRENT_BIT | GL_POLYGON_BIT | GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT |
                     GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glUseProgram(0);
        if (TestState(NS_VALID_POSITION) && bSelected)
        {
            DrawClearanceBands();
            // Where a band ray found nothing: a point at its start and the ray, in red.
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glLineWidth(1.0f);
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            glPointSize(10.0f);
            glBegin(GL_POINTS);
            for (std::size_t i = 0; i + 1 < m_vProblemSegments.size(); i += 2)
                StitchDrawVertex(m_vProblemSegments[i]);
            glEnd();
            glBegin(GL_LINES);
            for (std::size_t i = 0; i + 1 < m_vProblemSegments.size(); i += 2)
            {
                StitchDrawVertex(m_vProblemSegments[i]);
                StitchDrawVertex(m_vProblemSegments[i + 1]);
            }
            glEnd();
        }
        else
        {
            DrawProbeSpokes(view);
        }
        glPopAttrib();
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

void CStitchNode::DrawClearanceBands() const
{
    const SVector3& P = m_vecPosition;
    const SVector3 Z = m_matOrientation.GetRow(2);
    const float r = ParamFloat(R_CLEARANCE) * m_fScale;
    const float s = ParamFloat(R_CLEARANCE_SPREAD) / 10.0f;
    const float H = m_eStyle == STYLE_BAKE ? ParamFloat(R_BAKE_FALLOFF) * m_fScale
                    : m_eStyle == STYLE_CUT ? 2.0f * m_fScale
                                            : ParamFloat(R_HEIGHT) * m_fScale;
    // The clearance cone at height t along the axis, through each probe record's direction.
    const auto cone = [&](const SProbeRecord& record, float t) {
        const SVector3 d = (record.m_vecPoint - P).Normalized();
        return P + d * r + d * (r * t * s) + Z * t;
    };
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glBegin(GL_TRIANGLE_STRIP);
    for (const SProbeRecord& record : m_vProbeRing)
    {
        StitchDrawVertex(cone(record, 0.0f));
        StitchDrawVertex(cone(record, H));
    }
    glEnd();
    // A fade above the band.
    const float a = m_eStyle == STYLE_CUT ? H : H + 0.02f * m_fScale;
    const float b = std::max(5.0f * H, 5.0f * m_fScale);
    glBegin(GL_TRIANGLE_STRIP);
    for (const SProbeRecord& record : m_vProbeRing)
    {
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        StitchDrawVertex(cone(record, a));
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        StitchDrawVertex(cone(record, b));
    }
    glEnd();
    if (m_eStyle != STYLE_CUT)
    {
        // A dark rim at the top of the band.
        glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
        glBegin(GL_TRIANGLE_STRIP);
        for (const SProbeRecord& record : m_vProbeRing)
        {
            StitchDrawVertex(cone(record, H));
            StitchDrawVertex(cone(record, H + 0.02f * m_fScale));
        }
        glEnd();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
}

void CStitchNode::DrawProbeSpokes(const SCameraView& /*view*/) const
{
    const SVector3& P = m_vecPosition;
    const CNode* pParent = GetParentNode();
    float fInner = 0.005f * (pParent != nullptr ? pParent->GetSizeMeasure() : 0.0f);
    const int n = int(m_vProbeRing.size());
    const int m = m_nProbeMisses;
    float fMiss = 5.0f * fInner;
    if (m > 0 && m < n)
    {
        float D = 0.0f;
        for (const SProbeRecord& record : m_vProbeRing)
        {
            if (record.m_bHit)
                D = std::max(D, (record.m_vecPoint - P).Length());
        }
        if (D > 0.0f)
        {
            fInner = 0.1f * D;
            fMiss = D;
        }
    }
    // Every ray missed: three red spokes are enough to say so.
    const int nStep = m >= n && n >= 3 ? n / 3 : 1;
    glLineWidth(2.0f);
    for (const bool bHits : {true, false})
    {
        if (bHits)
            glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
        else
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_LINES);
        for (int i = nStep == 1 ? 0 : nStep; i < n; i += nStep)
        {
            const SProbeRecord& record = m_vProbeRing[std::size_t(i)];
            if (record.m_bHit != bHits)
                continue;
            const SVector3 d = (record.m_vecPoint - P).Normalized();
            StitchDrawVertex(P + d * fInner);
            StitchDrawVertex(bHits ? record.m_vecPoint : P + d * (1.1f * fMiss));
        }
        glEnd();
    }
}
