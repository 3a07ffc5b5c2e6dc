/*
 * Builds the editing row for a list of properties, one per selected object, from a sheet's pools.
 * CreateRow picks a row class from the first property and gives the row its title and the whole
 * list; for a multi-row property it builds a group and calls itself for each column. The number
 * and spline rows come through two registered function pointers, held for the whole process, so
 * registration has to precede the first CreateRow that should use them.
 */
#include "gui/kit/CPropertyRowFactory.h"

#include "framework/CUvPatchProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "gui/kit/CAviButton.h"
#include "gui/kit/CAviCheckbox.h"
#include "gui/kit/CAviColor.h"
#include "gui/kit/CAviMultiGroup.h"
#include "gui/kit/CAviProperty.h"
#include "gui/kit/CAviString.h"
#include "gui/kit/CAviUvPatchButton.h"
#include "gui/kit/CScrollableToolbox.h"

#include <algorithm>
#include <climits>

namespace
{

// Null until SetNumberRow writes through the returned reference. The local static is initialised
// on the first call, so registering during another file's static initialisation works too.
CPropertyRowFactory::FTakeRow& NumberRow()
{
    static CPropertyRowFactory::FTakeRow s_fnTake = nullptr;
    return s_fnTake;
}

CPropertyRowFactory::FTakeRow& SplineRow()
{
    static CPropertyRowFactory::FTakeRow s_fnTake = nullptr;
    return s_fnTake;
}

// A registered function has to return a row: CreateRow uses the result without a null check.
CAviProperty* TakeRow(CScrollableToolbox& toolbox, CPropertyRowFactory::FTakeRow fnTake)
{
    return fnTake != nullptr ? fnTake(toolbox) : toolbox.GetItem<CAviProperty>();
}

} // namespace

void CPropertyRowFactory::SetNumberRow(FTakeRow fnTake)
{
    NumberRow() = fnTake;
}

void CPropertyRowFactory::SetSplineRow(FTakeRow fnTake)
{
    SplineRow() = fnTake;
}

CScrollableToolboxItem* CPropertyRowFactory::CreateRow(CScrollableToolbox& toolbox, const QString& strTitle,
                                                       const std::vector<ZelProperty*>& apProperties,
                                                       const FShowsColumn& fnShows)
{
    // The list must not be empty, and its entries must share the first one's kind, since the casts
    // below rely on that without checking.
    ZelProperty* pFirst = apProperties.front();
    CAviProperty* pRow = nullptr;
    if (pFirst->IsMultiProperty())
    {
        auto* pGroup = toolbox.GetItem<CAviMultiGroup>();
        pGroup->SetName(strTitle);
        pGroup->SetProperties(apProperties);
        // Rows every selected object has, each holding that row's columns.
        int nRows = INT_MAX;
        // Objects with 3 and 5 rows give nRows = 3, so the last two rows of the second object get
        // no element.
        for (ZelProperty* pProperty : apProperties)
            nRows = std::min(nRows, static_cast<ZelMultiProperty*>(pProperty)->GetRowCount());
        const int nColumns = static_cast<ZelMultiProperty*>(pFirst)->GetColumnCount();
        for (int nRow = 0; nRow < nRows; ++nRow)
        {
            auto* pElement = toolbox.GetItem<CAviProperty>();
            pElement->SetName(QString::number(nRow + 1));
            // Attached before its columns are known, so a row whose columns are all skipped still
            // appears, as a bare number.
            pGroup->AddChild(pElement);
            for (int nColumn = 0; nColumn < nColumns; ++nColumn)
            {
                std::vector<ZelProperty*> apChildren;
                for (std::size_t i = 0; i < apProperties.size(); ++i)
                {
                    ZelProperty* pChild = static_cast<ZelMultiProperty*>(apProperties[i])->GetChild(nRow, nColumn);
                    if (pChild != nullptr && (!fnShows || fnShows(i, pChild)))
                        apChildren.push_back(pChild);
                }
                // All or nothing: a column that one object lacks or hides is dropped for all of
                // them. This keeps apChildren parallel to apProperties, so the index passed to
                // fnShows still means the same object in nested calls.
                if (apChildren.size() != apProperties.size())
                    continue;
                // The title is the part after the last colon: "Key:Value" gives "Value", and a
                // name without a colon is used whole.
                pElement->AddChild(
                    CreateRow(toolbox, apChildren.front()->GetEditorName().section(u':', -1), apChildren, fnShows));
            }
        }
        return pGroup;
    }
    const int nType = pFirst->GetType();
    // Tested ahead of the value types, so that a spline or patch property cannot end up with the
    // row of its plain type.
    if (pFirst->IsSplineProperty())
        pRow = TakeRow(toolbox, SplineRow());
    else if (dynamic_cast<CUvPatchProperty*>(pFirst) != nullptr)
        // A Real by type: its value only marks changes, the choice is the patch's own.
        pRow = toolbox.GetItem<CAviUvPatchButton>();
    else if (nType == PT_INTEGER || nType == PT_REAL)
        pRow = TakeRow(toolbox, NumberRow());
    else if (nType == PT_BOOLEAN)
        pRow = pFirst->IsActionProperty() ? static_cast<CAviProperty*>(toolbox.GetItem<CAviButton>())
                                          : static_cast<CAviProperty*>(toolbox.GetItem<CAviCheckbox>());
    else if (nType == PT_STRING || nType == PT_FILENAME || nType == PT_FOLDER)
        pRow = toolbox.GetItem<CAviString>();
    else if (nType == PT_COLOR || nType == PT_INTERP_COLOR)
        pRow = toolbox.GetItem<CAviColor>();
    else
        pRow = toolbox.GetItem<CAviProperty>();
    pRow->SetName(strTitle);
    pRow->SetProperties(apProperties);
    return pRow;
}
