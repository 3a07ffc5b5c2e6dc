/*
 * Turns a requested kind into a new force, creates it through the model, then records the undo
 * step and asks for a recompute and a redraw. A kind that yields no force prints an error and
 * returns null before anything is recorded.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "scene/forces/CForceObject.h"

namespace
{
// Kinds from this one on stand for a Geometry force over the library mesh at kind - this.
constexpr int knDocumentMeshForceKind = 11;
} // namespace

CForceObject* CTreeDocument::AddForce(int nKind)
{
    std::int32_t nMeshId = 0;
    std::int32_t nType = nKind;
    // Kind 11 picks the first library mesh; kind 13 gives index 2 and needs a library of at least
    // three.
    if (nKind >= knDocumentMeshForceKind)
    {
        CAssets* pAssets = m_model.GetAssets();
        const size_t uIndex = size_t(nKind - knDocumentMeshForceKind);
        if (pAssets == nullptr || uIndex >= pAssets->GetMeshes().size())
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>There is no mesh %d in the library to make a force of.\n",
                                    int(uIndex));
            return nullptr;
        }
        nMeshId = pAssets->GetMeshes()[uIndex].ID;
        nType = CForceObject::knTypeGeometry;
    }
    CForceObject* pForce = m_model.CreateForce(nType);
    if (pForce == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>There is no force of kind %d.\n", nKind);
        return nullptr;
    }
    // The id stays 0 for plain kinds, so the mesh property is looked up on Geometry forces alone.
    if (nMeshId != 0)
    {
        pForce->FindProperty(u"Mesh:Mesh")->SetInt(nMeshId);
        pForce->Refresh();
    }
    AddUndo(pForce, QStringLiteral("add force"), true);
    m_model.SetNeedsCompute();
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestPropertyBarRefresh(true, false);
        pApp->RequestRedraw();
    }
    return pForce;
}
