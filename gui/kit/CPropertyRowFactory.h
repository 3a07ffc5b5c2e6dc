#pragma once

#include <QString>

#include <vector>

class CAviProperty;
class CScrollableToolbox;
class CScrollableToolboxItem;
class ZelProperty;

// Makes the row that edits a property, in any property sheet. Number and curve rows live above the
// kit, so their layer registers how to take one from a sheet's pools; until it has, such
// properties get a plain row.
class CPropertyRowFactory
{
public:
    using FTakeRow = CAviProperty* (*)(CScrollableToolbox& toolbox);

    static void SetNumberRow(FTakeRow fnTake);
    static void SetSplineRow(FTakeRow fnTake);

    // The row for the properties, which share the first one's kind; a multi-row property becomes a
    // group with one child row per column of each of its rows.
    static CScrollableToolboxItem* CreateRow(CScrollableToolbox& toolbox, const QString& strTitle,
                                             const std::vector<ZelProperty*>& apProperties);
};
