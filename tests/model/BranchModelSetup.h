#pragma once

#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/CGenerator.h"
#include "model/GeneratorRowProperty.h"
#include "model/SGenerationMessageQueue.h"
#include "tests/model/DocumentTestApp.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

// The document application of a headless run: generators get their asset row columns.
class CBranchModelTestApp : public CDocumentTestApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
};

// A generator curve set to one value without variance, so every node gets it.
inline void SetGeneratorNumber(CGenerator* pGenerator, const char16_t* szKey, float fValue)
{
    auto* pProperty = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szKey));
    ASSERT_NE(pProperty, nullptr);
    pProperty->SetValue(fValue);
    pProperty->SetVariance(0.0f);
}

// Material 1 on the generator's first branch material row.
inline void SetBarkRow(CGenerator* pGenerator)
{
    auto* pRows = dynamic_cast<ZelMultiProperty*>(pGenerator->FindProperty(u"Materials:Branch"));
    ASSERT_NE(pRows, nullptr);
    if (pRows->GetRowCount() == 0)
    {
        ASSERT_NE(pRows->AddRow(), nullptr);
    }
    pRows->GetChild(0, 0)->SetInt(1);
}

// The generation messages the generator's nodes posted, merged.
inline std::vector<int> GenerationMessages(CGenerator* pGenerator)
{
    SGenerationMessageQueue& queue = *pGenerator->GetMessageQueue();
    queue.Merge();
    std::vector<int> anMessages;
    for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
        anMessages.push_back(entry.m_nMessage);
    return anMessages;
}
