/*
 * Turns an asset dragged from a library pane into a change on the generator under the cursor. The
 * event handler passes the mime data and position to DropAsset, which finds the target generator,
 * checks the payload against its format and confirms that the model's library holds the asset.
 * ApplyAssetDrop then writes the asset id into the target and the generators selected with it.
 * Masks go straight to the generators, while other kinds first need a matching property, picked
 * from a popup menu when several fit.
 */
#include "gui/generation/CGenerationEditor.h"

#include "assets/CAssets.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/SAssetDrop.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SPropertyTemplate.h"

#include <QDropEvent>
#include <QMimeData>
#include <QStringList>

#include <array>
#include <cstring>

namespace
{

struct SDropFormat
{
    const char* m_pName;
    std::uint32_t m_uKind;
    // Used only as the noun in the warning about an asset missing from the library.
    const char* m_pAssetName;
};

// The asset panes' drag formats, each with the one kind of asset it carries.
constexpr std::array<SDropFormat, 4> kaDropFormats = {{{"AV_Material", SAssetDrop::AD_MATERIAL, "material"},
                                                        {"AV_Mesh", SAssetDrop::AD_MESH, "mesh"},
                                                        {"AV_Roughness", SAssetDrop::AD_DISPLACEMENT, "displacement map"},
                                                        {"AV_Mask", SAssetDrop::AD_MASK, "mask"}}};

struct SDropCandidate
{
    // Position in the target's template list, which differs from the menu position because
    // unsuitable properties are left out: menu entry 1 may stand for property 7.
    int m_nIndex = 0;
    QString m_strName;
};

// Ids are looked up per kind, so the same number can be valid for a mesh and unknown for a
// material. A null library holds nothing.
bool IsLibraryAsset(const CAssets* pAssets, std::uint32_t uKind, std::int32_t nId)
{
    if (pAssets == nullptr)
        return false;
    switch (uKind)
    {
    case SAssetDrop::AD_MATERIAL:
        return pAssets->FindMaterialIndex(nId) >= 0;
    case SAssetDrop::AD_MESH:
        return pAssets->FindMeshIndex(nId) >= 0;
    case SAssetDrop::AD_DISPLACEMENT:
        return pAssets->FindRoughnessIndex(nId) >= 0;
    default:
        return pAssets->FindMaskIndex(nId) >= 0;
    }
}

} // namespace

void CGenerationEditor::DropEvent(QDropEvent* pEvent)
{
    if (pEvent == nullptr || pEvent->mimeData() == nullptr)
        return;
    const QPointF point = pEvent->position();
    DropAsset(*pEvent->mimeData(), float(point.x()), float(point.y()));
}

void CGenerationEditor::DropAsset(const QMimeData& data, float fPixelX, float fPixelY)
{
    if (m_pModel == nullptr)
        return;
    int nWidth = 0;
    int nHeight = 0;
    GetWindowSize(nWidth, nHeight);
    float fWorldX = 0.0f;
    float fWorldY = 0.0f;
    // Qt measures y downwards from the top, so it is flipped before the conversion: in a window
    // 600 high, a drop at y 100 is passed on as 500.
    m_view.ScreenToWorld(fPixelX, float(nHeight) - fPixelY, fWorldX, fWorldY);
    CGenerator* pTarget = FindGeneratorAt(WorldToLayout(fWorldX, fWorldY), 1.0f, false, false);
    if (pTarget == nullptr)
        return;
    // The record is read from the format the drag offers by name, so that the kind it claims is the
    // kind of that format.
    for (const SDropFormat& format : kaDropFormats)
    {
        // Table order decides when a drag offers several formats. The first one present settles
        // the drop, since every path below this test returns.
        if (!data.hasFormat(QLatin1String(format.m_pName)))
            continue;
        const QByteArray abyPayload = data.data(QLatin1String(format.m_pName));
        SAssetDrop drop;
        // The size must match exactly before the raw copy, otherwise memcpy could read past the
        // end of a short payload.
        if (abyPayload.size() != qsizetype(sizeof(drop)))
            return;
        std::memcpy(&drop, abyPayload.constData(), sizeof(drop));
        if (drop.m_uKind != format.m_uKind)
            return;
        const std::int32_t nId = std::int32_t(drop.m_uAssetId);
        if (!IsLibraryAsset(m_pModel->GetAssets(), drop.m_uKind, nId))
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>The dropped %s (id %d) is not in this tree's asset library.\n",
                                    format.m_pAssetName, int(nId));
            return;
        }
        ApplyAssetDrop(pTarget, drop.m_uKind, nId);
        return;
    }
}

// Expects a non-null target and a set m_pModel, both of which DropAsset has checked.
void CGenerationEditor::ApplyAssetDrop(CGenerator* pTarget, std::uint32_t uKind, std::int32_t nAssetId)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    std::vector<CGenerator*> apChanged;
    m_pModel->GetSelectedGeneratorsWith(pTarget, apChanged);
    // Shared by the mask path and the property path. The early returns skip it, so a cancelled
    // menu triggers no recompute.
    const auto finish = [&] {
        m_pModel->SetNeedsCompute();
        m_pModel->InvalidateRenderBuffers();
        if (pApp != nullptr)
        {
            pApp->RequestRedraw();
            pApp->RequestPropertyBarRefresh(true, true);
        }
    };
    if (uKind == SAssetDrop::AD_MASK)
    {
        for (CGenerator* pGenerator : apChanged)
            pGenerator->DropMask(nAssetId);
        finish();
        return;
    }

    std::vector<SDropCandidate> aCandidates;
    const std::vector<SPropertyTemplate>& aTemplates = pTarget->GetPropertyTemplates();
    const bool bZone = pTarget->GetTemplateNode() != nullptr && pTarget->GetTemplateNode()->IsZone();
    for (int i = 0; i < int(aTemplates.size()); ++i)
    {
        const SPropertyTemplate& record = aTemplates[size_t(i)];
        if (!record.HasB(SPropertyTemplate::kB1Multi))
            continue;
        const bool bEnabled = pTarget->IsPropertyEnabledAt(i);
        bool bTaken = false;
        // Materials fit any enabled multi property. Meshes also need the geometry flag, but a zone
        // accepts them on a disabled property. Displacement needs a redirect to another property.
        if (uKind == SAssetDrop::AD_MATERIAL)
            bTaken = bEnabled;
        else if (uKind == SAssetDrop::AD_MESH)
            bTaken = record.HasB(SPropertyTemplate::kB2GeometryColumn) && (bEnabled || bZone);
        else if (uKind == SAssetDrop::AD_DISPLACEMENT)
            bTaken = record.m_nRedirectIndex != -1 && bEnabled;
        // The label is the lower-cased text after the key's last colon, so "A:B:Front" gives
        // "front"; a key without a colon is used whole.
        if (bTaken)
            aCandidates.push_back({i, record.m_strKey.section(QLatin1Char(':'), -1).toLower()});
    }
    if (aCandidates.empty())
        return;
    const bool bAlt = pApp != nullptr && pApp->IsAltDown();
    // Alt switches from replacing to adding, except for displacement, which is always a plain
    // overwrite.
    const bool bAddMode = bAlt && uKind != SAssetDrop::AD_DISPLACEMENT;
    size_t nChosen = 0;
    if (aCandidates.size() > 1)
    {
        QStringList astrEntries;
        const QString strPrefix = bAddMode ? QStringLiteral("Add ") : QStringLiteral("Replace ");
        const QString strSuffix = uKind == SAssetDrop::AD_MATERIAL ? QStringLiteral(" material")
                                  : uKind == SAssetDrop::AD_MESH   ? QStringLiteral(" mesh")
                                                                   : QStringLiteral(" displacement source");
        for (const SDropCandidate& candidate : aCandidates)
            astrEntries << strPrefix + candidate.m_strName + strSuffix;
        const int nEntry = pApp != nullptr ? pApp->ShowPopupMenu(astrEntries) : -1;
        // A negative result means no choice was made, which is also what a missing application
        // object yields, so nothing is changed.
        if (nEntry < 0 || nEntry >= int(aCandidates.size()))
            return;
        nChosen = size_t(nEntry);
    }
    const int nIndex = aCandidates[nChosen].m_nIndex;
    const QString strLabel = uKind == SAssetDrop::AD_MATERIAL ? QStringLiteral("dropped material")
                             : uKind == SAssetDrop::AD_MESH   ? QStringLiteral("dropped mesh")
                                                              : QStringLiteral("dropped displacement");
    for (CGenerator* pGenerator : apChanged)
    {
        // The chosen index comes from the target's templates, so it is applied only to generators
        // sharing its template node.
        if (pGenerator->GetTemplateNode() != pTarget->GetTemplateNode())
            continue;
        // Must precede the setters so that the undo step is registered before the value changes.
        if (pApp != nullptr)
            pApp->AddUndo(pGenerator, strLabel, false);
        if (uKind == SAssetDrop::AD_MATERIAL)
            pGenerator->SetMultiPropertyValue(-1, nAssetId, nIndex, true, bAddMode);
        else if (uKind == SAssetDrop::AD_MESH)
            pGenerator->SetMultiPropertyValues(-1, -1, nAssetId, nIndex, true, bAddMode);
        else
            pGenerator->SetPropertyValue(nAssetId, aTemplates[size_t(nIndex)].m_nRedirectIndex);
    }
    finish();
}
