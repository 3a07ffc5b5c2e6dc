/*
 * Creates, deletes and pairs the model's geometry capture dots, which live as raw pointers in one
 * list that the model deletes from.
 */
#include "model/CTreeModel.h"

#include "model/CModelGeoCaptureHost.h"
#include "scene/helpers/CGeoCapture.h"

CGeoCapture* CTreeModel::CreateGeoCapture()
{
    // The host keeps no state of its own: one serves every model.
    static CModelGeoCaptureHost s_host;
    auto* pCapture = new CGeoCapture(this, &s_host);
    m_aGeoCaptures.push_back(pCapture);
    return pCapture;
}

void CTreeModel::DeleteGeoCaptures()
{
    // Each dot unpairs its buddy as it goes.
    for (ZelDisplayObject* pCapture : m_aGeoCaptures)
    {
        // Disconnect must come before the delete, while the object still exists.
        pCapture->Disconnect();
        delete pCapture;
    }
    m_aGeoCaptures.clear();
}

void CTreeModel::RelinkMeshHelpers()
{
    for (ZelDisplayObject* pObject : m_aGeoCaptures)
    {
        auto* pStart = dynamic_cast<CGeoCapture*>(pObject);
        // Dots that already have a buddy are skipped, so running this again leaves finished pairs
        // alone.
        if (pStart == nullptr || pStart->GetCaptureType() != CGeoCapture::knStart || pStart->GetBuddy() != nullptr)
            continue;
        for (ZelDisplayObject* pOtherObject : m_aGeoCaptures)
        {
            auto* pOther = dynamic_cast<CGeoCapture*>(pOtherObject);
            if (pOther == nullptr || pOther == pStart || !(pOther->GetCaptureGuid() == pStart->GetBuddyGuid()))
                continue;
            // Both sides are set, and the first matching GUID wins.
            pStart->SetBuddy(pOther);
            pOther->SetBuddy(pStart);
            break;
        }
    }
}
