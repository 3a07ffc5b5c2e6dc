/*
 * Gathers the messages of the selected objects into one sorted list. It reads the merged list of
 * each object's queue, so posts that have not been merged yet do not show.
 */
#include "model/SelectionMessages.h"

#include "framework/CArborvaneBaseObject.h"
#include "framework/SGenerationMessageInfo.h"
#include "framework/ZelDisplayObject.h"
#include "model/CTreeModel.h"

#include <algorithm>
#include <map>
#include <vector>

SGenerationMessageList GatherSelectionMessages(CTreeModel& model, QString& strName)
{
    std::vector<ZelDisplayObject*> apSelection;
    model.GetSelection(apSelection, false);
    // An empty selection takes the second form too and reads "0 objects".
    strName = apSelection.size() == 1 ? apSelection.front()->GetName()
                                      : QStringLiteral("%1 objects").arg(apSelection.size());

    std::map<std::int32_t, SGenerationMessageEntry> mapMerged;
    for (ZelDisplayObject* pObject : apSelection)
    {
        auto* pReporter = dynamic_cast<CArborvaneBaseObject*>(pObject);
        SGenerationMessageQueue* pQueue = pReporter != nullptr ? pReporter->GetMessageQueue() : nullptr;
        if (pQueue == nullptr)
            continue;
        for (const SGenerationMessageEntry& entry : pQueue->m_merged.m_aEntries)
        {
            // The sets join without duplicates: if one queue lists a message for objects A and B
            // and another lists it for B and C, the entry ends with three objects, not four.
            SGenerationMessageEntry& merged = mapMerged[entry.m_nMessage];
            merged.m_nMessage = entry.m_nMessage;
            merged.m_setObjects.insert(entry.m_setObjects.begin(), entry.m_setObjects.end());
        }
    }
    SGenerationMessageList list;
    for (auto& [nMessage, entry] : mapMerged)
        list.m_aEntries.push_back(std::move(entry));
    // The map hands its entries over by ascending message number, and the stable sort keeps that
    // order between messages of equal rank.
    std::stable_sort(list.m_aEntries.begin(), list.m_aEntries.end(),
                     [](const SGenerationMessageEntry& a, const SGenerationMessageEntry& b) {
                         return IsGenerationMessageListedBefore(a.m_nMessage, b.m_nMessage);
                     });
    return list;
}
