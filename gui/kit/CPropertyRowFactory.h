#pragma once

#include <QString>

#include <cstddef>
#include <functional>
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

    // Whether the object of the selection at the index shows a column's property.
    using FShowsColumn = std::function<bool(std::size_t nObject, ZelProperty* pColumn)>;

    // The row for the properties, which share the first one's kind; a multi-row property becomes a
    // group with one child row per column of each of its rows, of the columns every object shows.
    static CScrollableToolboxItem* CreateRow(CScrollableToolbox& toolbox, const QString& strTitle,
                                             const std::vector<ZelProperty*>& apProperties,
                                             const FShowsColumn& fnShows = {});
};
