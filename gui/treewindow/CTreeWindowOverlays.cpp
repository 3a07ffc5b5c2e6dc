/*
 * Builds the texts and shapes laid over the rendered tree view and draws them in one pass per
 * frame. DrawOverlays runs that pass between the painter's Begin and End; the Build functions turn
 * model state into labels, and the Draw functions hand those to the painter. Most text goes
 * through one shared list, m_aOverlayLabels, so a set of labels has to be drawn before the next
 * one is built. The painter's text size is shared too, and is set again after steps that change
 * it. Positions are in pixels with y growing upward, so status lines stack up from the bottom and
 * polygon rows run down from the top.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "assets/CAssets.h"
#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/SGenerationMessageInfo.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelProperty.h"
#include "framework/ZelStringUtils.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CErrorDialog.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/structural/CStartNode.h"
#include "render/CNodeManipulator.h"
#include "render/CTransformManipulator.h"
#include "scene/wind/CFan.h"

#include <QApplication>
#include <QByteArray>
#include <QTimer>

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// Colours are red, green, blue and alpha from 0 to 1. kafPanel is black at 65% opacity, so the
// scene stays visible behind the text.
constexpr float kafDefaultLabel[4] = {0.85f, 0.85f, 0.85f, 1.0f};
constexpr float kafAlert[4] = {1.0f, 0.75f, 0.0f, 1.0f};
constexpr float kafProgress[4] = {0.5f, 1.0f, 0.5f, 1.0f};
constexpr float kafPanel[4] = {0.0f, 0.0f, 0.0f, 0.65f};

float PixelRatio()
{
    // Without an application object the ratio falls back to 1, so sizes multiplied by it stay at
    // their plain pixel values.
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetDevicePixelRatio(true) : 1.0f;
}

// The row a generator's polygons count in, by the type of its nodes; -1 for none.
int PolygonRowOf(const CGenerator& generator)
{
    // The type is read from the template node alone, so a generator without one has no row and is
    // left out of the counts.
    const CNode* pTemplate = generator.GetTemplateNode();
    if (pTemplate == nullptr)
        return -1;
    // Several node types share a row: a spine, a branch and a knot all add to PR_BRANCHES. A type
    // without a case here reaches the default, and its polygons then drop out of the rows and the
    // total without any message.
    switch (pTemplate->GetNodeTypeIndex())
    {
    case NODE_TYPE_SPINE:
    case NODE_TYPE_BRANCH:
    case NODE_TYPE_BRANCH_MESH:
    case NODE_TYPE_KNOT:
        return CTreeWindow::PR_BRANCHES;
    case NODE_TYPE_SUBDIV:
        return CTreeWindow::PR_SUBD_BRANCHES;
    case NODE_TYPE_CAP:
        return CTreeWindow::PR_CAPS;
    case NODE_TYPE_FROND:
    case NODE_TYPE_FIN:
        return CTreeWindow::PR_FRONDS;
    case NODE_TYPE_LEAF:
    case NODE_TYPE_BATCHED_LEAF:
    case NODE_TYPE_CARD:
        return CTreeWindow::PR_LEAF_CARDS;
    case NODE_TYPE_LEAF_MESH:
    case NODE_TYPE_MESH_DETAIL:
    case NODE_TYPE_DECAL:
        return CTreeWindow::PR_LEAF_MESHES;
    case NODE_TYPE_ZONE:
        return CTreeWindow::PR_ZONES;
    case NODE_TYPE_PROXY:
        return CTreeWindow::PR_PROXIES;
    case NODE_TYPE_CAGE:
        return CTreeWindow::PR_CAGES;
    default:
        return -1;
    }
}
} // namespace

// ---- Texts ----

QString CTreeWindow::BuildComputeStatus() const
{
    const CTreeModel& model = GetModel();
    const std::vector<CGenerator*>& apOrder = model.GetComputeOrder();
    // At least 1, so that an empty compute order does not divide by zero in the percentage below.
    const int nTotal = std::max(int(apOrder.size()), 1);
    const int nDone = std::clamp(int(model.GetPass()), 0, nTotal);
    // The pass number doubles as the index of the generator being worked on. With 8 generators and
    // pass 3 the text names apOrder[3] and shows 100 * 3 / 8 = 37%. At pass 8 no generator is
    // left, so the name becomes "tree" at 100%.
    const CGenerator* pCurrent = nDone < int(apOrder.size()) ? apOrder[size_t(nDone)] : nullptr;
    const QString strName = pCurrent != nullptr ? pCurrent->GetName() : QStringLiteral("tree");
    return QString::asprintf("Computing %s... %d%% (%4.2f ms per frame)", qPrintable(strName), 100 * nDone / nTotal,
                             double(m_fComputeSliceMs));
}

// The first state that applies wins: disabled, then computing or waiting to compute, then ambient
// occlusion, and finally the idle line with timings. BuildStatusLabels tests the same states to
// pick the colour, so a state added here needs its match there.
QString CTreeWindow::BuildStatusLine() const
{
    const CTreeModel& model = GetModel();
    if (model.IsComputeDisabled())
        return QStringLiteral("Computing disabled - press F11 to resume");
    // A compute that is only pending or needed already shows the progress text, so the timings of
    // an outdated result are not presented as current. The occlusion test after it takes any value
    // from 0 up as progress, 0.25 giving 25%; a negative value means there is none to show.
    if (model.IsComputing() || model.IsComputePending() || model.NeedsCompute())
        return BuildComputeStatus();
    // The views wait for the occlusion: the status bar shows how far it is.
    if (m_fOcclusionDone >= 0.0f)
        return QString::asprintf("Computing ambient occlusion... %d%%", int(m_fOcclusionDone * 100.0f));
    // This is the upper limit OpenMP would use for a parallel region started here, not a count of
    // threads at work.
    const int nThreads = omp_get_max_threads();
    QString strText = QString::asprintf("[%d cpu thread%s], ", nThreads, nThreads > 1 ? "s" : "");
    strText += QString::asprintf("Last Compute %4.2f ms (draw time %4.2f ms)", double(model.GetLastComputeMs()),
                                 double(m_fLastDrawMs));
    const SCameraView* pView = m_display.GetActiveView();
    // The distance is added for perspective views only; an orthographic view's scale does not
    // depend on how far away the camera is.
    if (pView != nullptr && !pView->m_bOrthographic)
    {
        SBox box;
        model.GetBoundingBox(box);
        // An invalid box has no usable corners, so the distance is then measured to the origin. A
        // box from (0,0,0) to (2,2,10) has its centre at (1,1,5), and a camera at (1,1,25) reads
        // 20.00.
        const SVector3 vecCentre = box.IsValid() ? (box.m_vecMin + box.m_vecMax) * 0.5f : SVector3(0.0f, 0.0f, 0.0f);
        const SVector3 vecOffset = vecCentre - pView->m_vPosition;
        strText += QString::asprintf(", distance %4.2f", double(std::sqrt(vecOffset.Dot(vecOffset))));
    }
    return strText;
}

// Replaces the queued labels with the status lines for the lower right corner. Each line is added
// only while its condition holds, and the lines after it close the gap.
void CTreeWindow::BuildStatusLabels(float fPixelRatio)
{
    const CTreeModel& model = GetModel();
    const float b = 12.0f * fPixelRatio;
    m_aOverlayLabels.clear();
    const float fX = float(m_uWidth) - 8.0f;
    float fY = 8.0f;
    // Queues one line nTimes at the same spot, which makes it look heavier, then moves up once. At
    // a pixel ratio of 1 the lines sit at y = 8, 28 and 48, because the step is 12 + 8.
    const auto line = [&](const QString& strText, const float afColor[4], int nTimes) {
        for (int i = 0; i < nTimes; ++i)
            QueueOverlayLabel(fX, fY, b, 11, afColor, strText);
        fY += b + 8.0f;
    };

    // The colour follows the state: amber when disabled, green while something is in progress,
    // grey when idle. The disabled test stays first because a disabled model may still need a
    // compute.
    if (model.IsComputeDisabled())
        line(BuildStatusLine(), kafAlert, 1);
    else if (model.IsComputing() || model.IsComputePending() || model.NeedsCompute() || m_fOcclusionDone >= 0.0f)
        line(BuildStatusLine(), kafProgress, 1);
    else
        line(BuildStatusLine(), kafDefaultLabel, 1);
    float fStreamed = 0.0f;
    // The call both answers whether textures are streaming and writes the finished fraction to
    // fStreamed, which is read only when the answer is yes.
    if (const CAssets* pAssets = model.GetAssets(); pAssets != nullptr && pAssets->IsStreamingTextures(&fStreamed))
        line(QString::asprintf("Streaming textures from disk (%d%%)...", int(fStreamed * 100.0f)), kafProgress, 1);
    if (m_apSettings[VS_CONSERVE_GPU_MEMORY]->GetBool())
    {
        const float afColor[4] = {1.0f, 0.75f, 1.0f, 1.0f};
        line(QStringLiteral("Conserve graphics card memory: on"), afColor, 1);
    }
    if (model.IsCollisionThreadRunning())
    {
        const float afColor[4] = {0.1f, 0.75f, 0.1f, 1.0f};
        line(QStringLiteral("Computing collision solution"), afColor, 2);
    }
    // The Show menu's geometry entries: leaves, branches, fronds, zones and meshes, targets, proxies.
    constexpr std::uint32_t kuShownGeometry = 0x3u | 0x4u | 0x8u | 0x200u | 0x400u | 0x1000u;
    // The mask adds up to 0x160F and all of its bits must be set. Flags of 0x160B lack 0x4 and
    // bring up the line, while flags outside the mask make no difference.
    if ((model.GetDrawFlags() & kuShownGeometry) != kuShownGeometry)
        line(QStringLiteral("Some geometry hidden by view menu options"), kafAlert, 1);
}

// Returns the polygon count of each row, for the selection or for the whole model, and tells
// through bSelection which of the two it was. The counts come from m_polygonCache and are made
// anew only when the cache no longer matches.
CTreeWindow::SPolygonRows CTreeWindow::CountPolygonRows(bool& bSelection)
{
    CTreeModel& model = GetModel();
    std::vector<ZelDisplayObject*> apSelected;
    model.GetSelection(apSelected, false);
    std::vector<const CGenerator*> apGenerators;
    std::vector<CNode*> apNodes;
    bool bOthers = false;
    // Sorts the selection into generators, nodes that belong to a generator, and the rest. The
    // rest has no polygons to count but still makes this a selection, so picking only such an
    // object shows a total of 0 and not the model's.
    for (ZelDisplayObject* pObject : apSelected)
    {
        if (const auto* pGenerator = dynamic_cast<const CGenerator*>(pObject))
            apGenerators.push_back(pGenerator);
        else if (auto* pNode = dynamic_cast<CNode*>(pObject); pNode != nullptr && pNode->GetGenerator() != nullptr)
            apNodes.push_back(pNode);
        else
            bOthers = true;
    }
    const CGenerator* pRoot = model.GetTreeGenerator();
    // The tree generator selected on its own stands for the whole tree and is treated like an
    // empty selection. Together with any other object it counts as one of the selected generators.
    bSelection = bOthers || !apNodes.empty() || apGenerators.size() > 1 ||
                 (apGenerators.size() == 1 && apGenerators[0] != pRoot);
    if (!bSelection)
        apGenerators.assign(model.GetGenerators().begin(), model.GetGenerators().end());

    // Counting walks every node's mesh: once per compute, selection and level drawn. A coarser level
    // counts its render row, which a level change or a redraw may fill again without a compute.
    const int nLod = std::max(model.GetPreviewLod(), 0);
    // The lists are compared as pointers, element by element and in order, so nothing is read
    // through the cached pointers here. Every input that can change the result has to be part of
    // this test, or old counts would stay on screen.
    if (nLod > 0 || m_polygonCache.m_nLod != nLod || m_polygonCache.m_uComputeCount != model.GetComputeCount() ||
        m_polygonCache.m_apGenerators != apGenerators || m_polygonCache.m_apNodes != apNodes)
    {
        m_polygonCache.m_uComputeCount = model.GetComputeCount();
        m_polygonCache.m_nLod = nLod;
        m_polygonCache.m_apGenerators = apGenerators;
        m_polygonCache.m_apNodes = apNodes;
        m_polygonCache.m_anRows.fill(0);
        for (const CGenerator* pGenerator : apGenerators)
        {
            const int nRow = PolygonRowOf(*pGenerator);
            if (nRow < 0)
                continue;
            // Zones and proxies have no coarser levels of their own.
            if (nLod > 0 && nRow != PR_ZONES && nRow != PR_PROXIES)
            {
                // The call needs both statistics objects to fill, but only its return value is
                // used here.
                CGenerator::SRenderStatistics all;
                CGenerator::SRenderStatistics selection;
                m_polygonCache.m_anRows[size_t(nRow)] +=
                    std::int64_t(pGenerator->GatherRenderStatistics(nLod, all, selection));
            }
            else
            {
                m_polygonCache.m_anRows[size_t(nRow)] += std::int64_t(pGenerator->CountPolygons(true));
            }
        }
        // A selected node counts what it draws, in its generator's row, unless that generator counts already.
        for (CNode* pNode : apNodes)
        {
            // The generator is not null, because only nodes that have one were put in apNodes.
            // Skipping nodes whose generator is in the list keeps them from counting twice: with a
            // generator and two of its nodes selected, only the generator adds to the row.
            const CGenerator* pGenerator = pNode->GetGenerator();
            const int nRow = PolygonRowOf(*pGenerator);
            if (nRow < 0 || std::find(apGenerators.begin(), apGenerators.end(), pGenerator) != apGenerators.end())
                continue;
            m_polygonCache.m_anRows[size_t(nRow)] += std::int64_t(pNode->CountRenderTriangles());
        }
    }
    return m_polygonCache.m_anRows;
}

// Replaces the queued labels with the polygon table for the upper left corner: a title, one row
// for each kind that has polygons, the total, and a separate line for cages. Returns a y position
// derived from where the table ends.
float CTreeWindow::BuildPolygonCountLabels(float fPixelRatio)
{
    bool bSelection = false;
    const SPolygonRows anRows = CountPolygonRows(bSelection);
    const float b = 12.0f * fPixelRatio;
    const float h = float(m_uHeight);
    const float afColor[4] = {0.75f, 0.75f, 0.75f, 1.0f};
    m_aOverlayLabels.clear();
    const QString strTitle = bSelection ? QStringLiteral("POLYGONS - SELECTED") : QStringLiteral("POLYGONS - MODEL");
    // Three copies at the same spot make the title look bold.
    for (int i = 0; i < 3; ++i)
        QueueOverlayLabel(12.0f * fPixelRatio, h - 2.0f * b, b, 0, afColor, strTitle);

    const float fLabelX = 85.0f * fPixelRatio + 8.0f;
    const float fValueX = 85.0f * fPixelRatio + 16.0f;
    // With a view 600 pixels high and a ratio of 1 the title is at y = 576 and the first row at
    // 576 - 8 - 1.2 - 13.2 = 553.6. Each further row is 13.2 lower.
    float fY = h - 2.0f * b - 8.0f - 0.1f * b - 1.1f * b;
    // The value is queued alone and again with its unit, which reads as bold digits.
    const auto row = [&](const char* pLabel, std::int64_t nCount, const QString& strUnit, int nLabelTimes) {
        for (int i = 0; i < nLabelTimes; ++i)
            QueueOverlayLabel(fLabelX, fY, b, 2, afColor, QString::fromLatin1(pLabel));
        const QString strValue = QString::fromStdString(FormatWithCommas(nCount));
        QueueOverlayLabel(fValueX, fY, b, 0, afColor, strValue);
        QueueOverlayLabel(fValueX, fY, b, 0, afColor, strValue + strUnit);
        fY -= 1.1f * b;
    };
    // The row number indexes this table, so its order has to follow the PR_ constants up to
    // PR_TOTAL_KINDS. An entry left out would become a null pointer at the end of the array.
    static constexpr const char* kapLabels[PR_TOTAL_KINDS] = {"branches:", "sub-d branches:", "caps:", "sub-d caps:",
                                                               "fronds/fins:", "leaf cards:", "leaf meshes:",
                                                               "zones:", "proxies:", "geometry forces:"};
    // What the last collision pass removed: the model's counts show what is left, a selection's
    // what its generators made.
    const CTreeModel& model = GetModel();
    std::array<std::int64_t, PR_TOTAL_KINDS> anRemoved{};
    anRemoved[PR_FRONDS] = std::int64_t(model.GetTriangleCount());
    anRemoved[PR_LEAF_MESHES] = std::int64_t(model.GetFlaggedTriangleCount());
    std::int64_t nTotal = 0;
    for (int i = 0; i < PR_TOTAL_KINDS; ++i)
    {
        // With 5000 triangles in a row and 1200 removed, the model view shows 3800 "(after post)"
        // and a selection shows 5000 "(before post)". The lower limit of 0 keeps a removed count
        // larger than the row from showing as negative.
        const std::int64_t nRemoved = anRemoved[size_t(i)];
        const std::int64_t nCount =
            bSelection ? anRows[size_t(i)] : std::max<std::int64_t>(anRows[size_t(i)] - nRemoved, 0);
        nTotal += nCount;
        if (nCount == 0)
            continue;
        QString strUnit = QStringLiteral(" tris");
        if (nRemoved != 0)
            strUnit += bSelection ? QStringLiteral(" (before post)") : QStringLiteral(" (after post)");
        row(kapLabels[i], nCount, strUnit, 1);
    }
    row("TOTAL:", nTotal, QString(), 3);
    fY -= 1.1f * b;
    // Cages are given in quads and not triangles, so they get a line of their own below the total
    // instead of being added to it.
    if (anRows[PR_CAGES] != 0)
        row("cages:", anRows[PR_CAGES], QStringLiteral(" quads"), 1);
    return fY + 1.1f * b - (b + 8.0f) * fPixelRatio;
}

// Fits a frame of the given proportions into the view, as large as possible and centred, and
// returns left, bottom, right, top. A 1920 by 1080 frame in a 1000 by 800 view becomes 1000 by
// 562.5, from y = 118.75 to 681.25. Sizes of zero or less give the empty rectangle, which also
// keeps the divisions valid.
COverlayPainter::SRect CTreeWindow::ComputeSafeFrame(int nWidth, int nHeight, int nFrameWidth, int nFrameHeight)
{
    if (nWidth <= 0 || nHeight <= 0 || nFrameWidth <= 0 || nFrameHeight <= 0)
        return COverlayPainter::kEmptyRect;
    const float w = float(nWidth);
    const float h = float(nHeight);
    float fWidth = w;
    float fHeight = float(nFrameHeight) * w / float(nFrameWidth);
    // True when the frame is relatively taller than the view, so the height is the limit. For 1080
    // by 1920 in a 1000 by 800 view, 2.4 is more than 1.08: the frame is 800 high, 450 wide and
    // starts at x = 275.
    if (float(nFrameHeight) / h > float(nFrameWidth) / w)
    {
        fHeight = h;
        fWidth = float(nFrameWidth) * h / float(nFrameHeight);
    }
    const float fLeft = 0.5f * (w - fWidth);
    const float fBottom = 0.5f * (h - fHeight);
    return {fLeft, fBottom, fLeft + fWidth, fBottom + fHeight};
}

// Gives text only while the manipulator is engaged. DrawOverlays takes an empty result as the end
// of the hover and hides the hint.
QString CTreeWindow::GetHoverHintText() const
{
    if (!m_pManipulator->IsEngaged())
        return QString();
    bool bFlag = false;
    return m_pManipulator->GetStatusText(bFlag);
}

// Runs when the hover delay set up in DrawOverlays has passed. It draws nothing itself: it sets
// the flag and asks for a redraw, and that next pass draws the hint.
void CTreeWindow::SlotHoverTimer()
{
    m_bHintVisible = true;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

// Creates the dialog on first use and keeps it for the life of the window. The result is null when
// no QApplication exists, so callers have to test it.
CErrorDialog* CTreeWindow::GetMessagesDialog()
{
    // A dialog needs the widget application; offscreen logic runs without one.
    if (m_pMessages == nullptr && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
    {
        m_pMessages = std::make_unique<CErrorDialog>();
        m_pMessages->SetModel(&GetModel());
    }
    return m_pMessages.get();
}

void CTreeWindow::RefreshMessages()
{
    if (CErrorDialog* pMessages = GetMessagesDialog())
        pMessages->FillMessageList();
}

// Returns the banner's text and sets nLevel to the message's level. A level of -1 means there is
// no banner at all, which is different from a banner whose text is empty.
QString CTreeWindow::BuildBannerText(int& nLevel)
{
    nLevel = -1;
    CErrorDialog* pMessages = GetMessagesDialog();
    if (pMessages == nullptr)
        return QString();
    int nFirstCount = 0;
    int nMessageCount = 0;
    const int nMessage = pMessages->GetBannerMessage(nFirstCount, nMessageCount);
    // -2 is the dialog's answer for no message, so it is not looked up. A number without an entry
    // in the message table ends the same way.
    const SGenerationMessageInfo* pInfo = nMessage == -2 ? nullptr : GetGenerationMessage(nMessage);
    if (pInfo == nullptr)
        return QString();
    nLevel = pInfo->m_nLevel;
    ZelSysApp* pApp = ZelSysApp::Get();
    // Only a stored value of false shortens the banner. With no setting or no application the full
    // text is used. The level is already set by then, so the banner is still drawn, just without
    // words.
    const QVariant full = pApp != nullptr ? pApp->GetStoredSetting(QStringLiteral("preferences/WindowMessageFull")) : QVariant();
    if (full.isValid() && !full.toBool())
        return QString();
    QString strText = QString::fromLatin1(pInfo->m_szTitle);
    // The position is added only when there are several messages, for example " [2/5]".
    if (nMessageCount > 1)
        strText += QString::asprintf(" [%d/%d]", nFirstCount, nMessageCount);
    return strText;
}

// ---- The pass ----

float CTreeWindow::DrawOverlayLabels(const float afPanel[4], float fRadius, bool bRecord)
{
    // The panel's rectangle goes to m_rectStatusPanel only when bRecord is set. The polygon table
    // passes false, so drawing it does not overwrite the rectangle of the status panel.
    return m_painter.DrawLabels(m_aOverlayLabels, m_aSceneLabels, afPanel, fRadius,
                                bRecord ? &m_rectStatusPanel : nullptr);
}

// Building the table clears the shared label list, so the status labels have to be drawn before
// this is called.
float CTreeWindow::DrawPolygonCounts(float fPixelRatio)
{
    const float fBelow = BuildPolygonCountLabels(fPixelRatio);
    DrawOverlayLabels(kafPanel, 8.0f * fPixelRatio, false);
    return fBelow;
}

void CTreeWindow::DrawMessageBanner(float fBaseline, float fPixelRatio)
{
    int nLevel = -1;
    const QString strBanner = BuildBannerText(nLevel);
    // Tests the level and not the text, because a shortened banner has an empty text and must
    // still appear.
    if (nLevel < 0)
        return;
    m_rectBanner = m_painter.DrawBanner(int(m_uWidth), fBaseline, fPixelRatio, strBanner, m_bBannerHovered);
}

// Returns the chart's square as left, bottom, right, top, so L is an edge and not a length. In a
// view whose shorter side is 1000 the margin is 30, and the view setting moves L from 97 at 0 to
// 970 at 1; at 0.5 it is 533.5.
COverlayPainter::SRect CTreeWindow::GetLightmapChartRect() const
{
    const float C = float(std::min(m_uWidth, m_uHeight));
    const float m = 0.03f * C;
    const float L = (0.9f * m_apSettings[VS_LIGHTMAP_VIEW]->GetFloat() + 0.1f) * 0.97f * C;
    return {m, m, L, L};
}

void CTreeWindow::DrawLightmapLayout(float r)
{
    CTreeModel& model = GetModel();
    const COverlayPainter::SRect chart = GetLightmapChartRect();
    const float m = chart[0];
    const float L = chart[2];
    // The size has to be set before GetWidth measures the layout text further down, or the note
    // would not start where that text ends.
    m_painter.GetText().SetSize(12.0f * r);
    // Before the first layout of an image render the root's asked resolution stands in for it.
    const bool bLaidOut = model.GetLightmapLayoutResolution() > 0;
    const int nLayout = bLaidOut ? model.GetLightmapLayoutResolution() : model.GetLightmapResolution();
    // The bytes are kept in a variable because constData points into them and is used again for
    // the width. The trailing space leaves the gap before the note.
    const QByteArray layoutText = QString::asprintf("Layout: %d ", nLayout).toLatin1();
    m_painter.DrawText(m, m - 8.0f, 0, kafDefaultLabel, layoutText.constData(), false);
    const int nRequested = model.GetRequestedLightmapResolution();
    if (bLaidOut && nRequested > 0 && nRequested != nLayout)
    {
        // The charts did not fit the asked size.
        static constexpr float kafRequested[4] = {1.0f, 0.6f, 0.2f, 1.0f};
        // Whole-number division: a layout of 2048 for a requested 1024 reads "(x2 requested)".
        const QByteArray note = QString::asprintf("(x%d requested)", nLayout / nRequested).toLatin1();
        m_painter.DrawText(m + m_painter.GetText().GetWidth(layoutText.constData()), m - 8.0f, 0, kafRequested,
                           note.constData(), false);
    }
    // The root's display multiplier scales what the view shows of the layout.
    const auto* pStart = dynamic_cast<const CStartNode*>(model.GetStartNode());
    // Before a layout exists the displayed size is worked out from the start node's multiplier, or
    // 1 without such a node. A layout size of 1024 with a multiplier of 2 reads 2048.
    const int nDisplay = bLaidOut ? model.GetLightmapDisplayResolution()
                                  : nLayout * (pStart != nullptr ? pStart->GetLightmapDisplayMultiplier() : 1);
    if (nDisplay != nLayout)
        m_painter.DrawText(L, m - 8.0f, 2, kafDefaultLabel, qPrintable(QString::asprintf("Display: %d", nDisplay)),
                           false);
    const float afSquare[4] = {0.0f, 0.0f, 0.0f, 0.35f};
    COverlayPainter::FillRect({m, m, L, L}, afSquare);

    // Triangles of selected objects (or of nodes whose generator is selected) stand out in cyan.
    const std::vector<std::array<float, 2>>& aCorners = model.GetLightmapCornerUVs();
    const std::vector<const void*>& apSources = model.GetLightmapTriangleSources();
    std::vector<ZelDisplayObject*> apSelected;
    model.GetSelection(apSelected, false);
    std::vector<float> afPoints;
    std::vector<bool> abSelected;
    afPoints.reserve(aCorners.size() * 2);
    // Corners come in threes, one triple per triangle, and triangle i / 3 has its source at the
    // same index in apSources. An incomplete triple at the end is left out, and a triangle without
    // a source is drawn as not selected.
    for (std::size_t i = 0; i + 2 < aCorners.size(); i += 3)
    {
        const std::size_t nTriangle = i / 3;
        bool bSelected = false;
        if (nTriangle < apSources.size() && apSources[nTriangle] != nullptr)
        {
            const void* pSource = apSources[nTriangle];
            for (ZelDisplayObject* pObject : apSelected)
            {
                // Sources are untyped addresses that are compared and not followed. A triangle
                // matches when its source is the selected object itself or one of the nodes of a
                // selected generator.
                const auto* pGenerator = dynamic_cast<const CGenerator*>(pObject);
                const bool bOwnsNode = pGenerator != nullptr && std::any_of(pGenerator->GetNodes().begin(),
                                                                            pGenerator->GetNodes().end(),
                                                                            [pSource](const CNode* pNode) {
                                                                                return pNode == pSource;
                                                                            });
                if (pObject == pSource || bOwnsNode)
                {
                    bSelected = true;
                    break;
                }
            }
        }
        for (std::size_t j = 0; j < 3; ++j)
        {
            // Maps a coordinate from 0..1 onto the chart's square: with m = 30 and L = 970, a
            // value of 0.5 lands on pixel 500.
            afPoints.push_back(m + (L - m) * aCorners[i + j][0]);
            afPoints.push_back(m + (L - m) * aCorners[i + j][1]);
        }
        // One flag for every six floats in afPoints; both lists have to grow together so that each
        // outline gets its own colour.
        abSelected.push_back(bSelected);
    }
    COverlayPainter::DrawTriangleOutlines(afPoints, abSelected);
}

void CTreeWindow::DrawPlacementFrame(const QString& strPrompt, float fTextSize)
{
    const float w = float(m_uWidth);
    const float h = float(m_uHeight);
    const float afPrompt[4] = {1.0f, 0.75f, 0.0f, 1.0f};
    // The prompt borrows the shared label list, so it is emptied before and after and the prompt
    // does not turn up among the status lines.
    ClearOverlayLabels();
    QueueOverlayLabel(0.5f * w, h - 20.0f, fTextSize, 4, afPrompt, strPrompt);
    DrawOverlayLabels(kafPanel, 8.0f, true);
    // The prompt is drawn with recording on just to learn how wide its panel is. The status
    // rectangle it overwrites is set again later in the same DrawOverlays pass, so the width has
    // to be taken here.
    const COverlayPainter::SRect panel = m_rectStatusPanel;
    ClearOverlayLabels();
    // A frame 20 pixels inside the view, open at the top where the prompt sits.
    const float b = panel[2] > panel[0] ? 0.5f * (panel[2] - panel[0]) + 20.0f : 20.0f;
    const float afFrame[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // The strip starts left of the prompt, runs around the left, bottom and right sides and stops
    // right of the prompt. A panel 200 pixels wide gives b = 120, so the line ends 20 pixels short
    // of it on either side.
    m_painter.DrawLineStrip({0.5f * w - b, h - 20.0f, 20.0f, h - 20.0f, 20.0f, 20.0f, w - 20.0f, 20.0f, w - 20.0f,
                             h - 20.0f, 0.5f * w + b, h - 20.0f},
                            afFrame, 3.0f);
}

// Draws all overlays of one frame. The order matters: later items cover earlier ones, the
// placement prompt and both label sets take turns with one list, and the banner needs the height
// of the status panel.
void CTreeWindow::DrawOverlays()
{
    const float r = PixelRatio();
    const float b = 12.0f * r;
    const int w = int(m_uWidth);
    const int h = int(m_uHeight);
    const bool bOverlay = IsOverlayShown();
    m_painter.Begin(w, h);
    ZelTextureText& text = m_painter.GetText();
    text.SetSize(b);

    // Objects have no placement prompts of their own yet: the window names what a click places.
    if (ZelDisplayObject* pPlaced = m_display.GetClickPlaceObject())
        DrawPlacementFrame(QStringLiteral("Click in the view to place %1").arg(pPlaced->GetName()), 15.0f * r);
    else if (const QString strPrompt = m_display.GetPickPrompt(); !strPrompt.isEmpty())
        DrawPlacementFrame(strPrompt, 15.0f * r);

    // Stays 0 when the overlay is hidden, which puts the banner near the bottom edge at y = 16.
    float fPanelTop = 0.0f;
    if (bOverlay)
    {
        // Each set is drawn before the next is built, since building clears the list. The final
        // clear leaves no polygon rows behind in it.
        BuildStatusLabels(r);
        fPanelTop = DrawOverlayLabels(kafPanel, 4.0f * r, true);
        DrawPolygonCounts(r);
        ClearOverlayLabels();
    }
    else
    {
        // With the overlay hidden there is no status panel, so a rectangle left from the prompt or
        // an earlier frame must not remain.
        m_rectStatusPanel = COverlayPainter::kEmptyRect;
    }

    if (bOverlay && m_bLightmapMode)
        DrawLightmapLayout(r);
    if (!m_bLightmapMode && GetModel().GetLodCount() > 1)
        DrawLodSlider(r);
    else
        m_lodSlider.m_bShown = false;
    CTreeModel& model = GetModel();
    const CFan* pFan = model.GetFan();
    // Cleared in every pass, so the sliders do not still count as shown in a frame that takes the
    // timeline branch or draws no wind overlay.
    m_windOverlay.m_bShown = false;
    if (bOverlay && pFan != nullptr && pFan->IsSelected() && model.GetTimelineData().m_bWind)
    {
        // The timeline drives the wind: the sliders would fight it.
        const int nFanDisplay = GetFanDisplayMode();
        // Mode 2 hides the notice, mode 1 shows it only while wind is enabled, and other modes
        // show it. The notice also needs a view at least 100 pixels high. When it is hidden the
        // sliders stay away too, because this branch was already taken.
        if (h >= 100 && nFanDisplay != 2 && (nFanDisplay != 1 || model.IsWindEnabled()))
        {
            // Cut to whole pixels: a ratio of 1.5 gives 97 and not 97.5.
            const float k = float(int(65.0f * r));
            const float fViewTop = m_display.m_fLabelTop > 0.0f ? m_display.m_fLabelTop : float(h);
            text.SetSize(12.0f);
            m_painter.DrawText(float(w) - 8.0f, fViewTop - k - 0.9f * k - 5.0f, 2, kafDefaultLabel, "Using timeline",
                               false);
        }
    }
    else if (bOverlay && model.IsWindEnabled())
    {
        DrawWindOverlay(r);
    }
    // The notice and the wind sliders may have changed the shared text size, so it is set back for
    // what follows.
    text.SetSize(b);

    const QString strHint = GetHoverHintText();
    if (strHint.isEmpty())
    {
        // When the hover ends the flag drops, so the next hover has to wait out the delay again.
        m_bHintVisible = false;
    }
    else if (!m_bHintVisible)
    {
        if (m_pHoverTimer == nullptr)
        {
            // Created once, on the first hover, and owned by the window as its Qt parent. It fires
            // once per start, half a second later.
            m_pHoverTimer = new QTimer(this);
            m_pHoverTimer->setSingleShot(true);
            m_pHoverTimer->setInterval(500);
            connect(m_pHoverTimer, &QTimer::timeout, this, &CTreeWindow::SlotHoverTimer);
        }
        // A running timer is left alone. Starting it again in every pass would push its end back,
        // and the hint would not appear while the view keeps redrawing.
        if (!m_pHoverTimer->isActive())
            m_pHoverTimer->start();
    }
    else
    {
        const ZelMouseState& mouse = m_display.GetMouseState();
        m_painter.DrawHint(float(mouse.GetX()) + 10.0f, float(mouse.GetY()) - 10.0f, 1.25f * b, strHint);
        text.SetSize(b);
    }

    DrawGizmoReadouts();
    text.SetSize(b);

    if (m_apSettings[VS_SAFE_FRAME_SHOW]->GetBool())
    {
        const COverlayPainter::SRect frame = ComputeSafeFrame(w, h, m_apSettings[VS_SAFE_FRAME_WIDTH]->GetInt(),
                                                              m_apSettings[VS_SAFE_FRAME_HEIGHT]->GetInt());
        // A frame without width, as returned for sizes of zero or less, is not drawn.
        if (frame[2] > frame[0])
            m_painter.DrawSafeFrame(frame);
    }

    text.SetSize(b);
    // Drawn last so that it lies over the other overlays, 16 pixels above the top of the status
    // panel.
    DrawMessageBanner(fPanelTop + 16.0f, r);
    m_painter.End();
}

// Draws the gizmo's readouts, each as a half-transparent white box with a black outline and its
// text on top. It leaves the painter's text size and alignment as the last label set them, so the
// caller sets the size again.
void CTreeWindow::DrawGizmoReadouts()
{
    const SCameraView* pView = GetActiveView();
    if (pView == nullptr)
        return;
    std::vector<SOverlayLabel> aLabels;
    m_pGizmo->CollectReadouts(*pView, aLabels);
    ZelTextureText& text = m_painter.GetText();
    constexpr float kafBox[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    constexpr float kafOutline[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (const SOverlayLabel& label : aLabels)
    {
        const QByteArray bytes = label.m_strText.toLatin1();
        // Alignment and size have to be set before GetBounds, because the measured box depends on
        // both.
        text.SetAlignment(label.m_nStyle);
        text.SetSize(label.m_fSize);
        SBox box;
        text.GetBounds(box, bytes.constData());
        // The bounds are relative to the label's position, so that is added, with 3 pixels of
        // space around. A label at x = 100 whose bounds run from -20 to 20 gets a box from 77 to
        // 123.
        const float fLeft = label.m_fX + box.m_vecMin.x - 3.0f;
        const float fBottom = label.m_fY + box.m_vecMin.y - 3.0f;
        const float fRight = label.m_fX + box.m_vecMax.x + 3.0f;
        const float fTop = label.m_fY + box.m_vecMax.y + 3.0f;
        COverlayPainter::FillRect({fLeft, fBottom, fRight, fTop}, kafBox);
        // The first corner is repeated as the fifth point, because a line strip does not close
        // itself.
        COverlayPainter::DrawLineStrip({fLeft, fBottom, fRight, fBottom, fRight, fTop, fLeft, fTop, fLeft, fBottom},
                                       kafOutline, 1.0f);
        m_painter.DrawText(label.m_fX, label.m_fY, label.m_nStyle, label.m_afColor.data(), bytes.constData(), false);
    }
}
