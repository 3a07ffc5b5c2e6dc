/*
 * Manages a table of properties whose rows all have the same columns, each column given by a name
 * pattern and a type. The patterns are checked once at construction; a table that fails the check
 * refuses to add or remove rows. Children are created in and deleted through the owning container,
 * while the table keeps plain pointers to them by row and column. Child names contain the row
 * number, so removing a row renames the later ones. Defaults and enumerations set per column are
 * remembered and given to children of built-in types as new rows are made.
 */
#include "framework/ZelMultiProperty.h"

#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"

#include <QChar>
#include <QLatin1String>

#include <type_traits>

namespace
{

using SignedSize = std::make_signed_t<size_t>;

// Child types from this code on are made by the application (spline and UV patch columns).
constexpr int kFirstCustomType = 22;

// The placeholder is replaced as text: a pattern is never used as a printf format, so a stray
// conversion in it cannot read arguments that are not there.
QString FormatPattern(const QString& strPattern, int nRow)
{
    // Only the first placeholder is replaced: ":Set %d:Name" with row 3 gives ":Set 3:Name".
    QString strText = strPattern;
    const qsizetype nPlaceholder = strText.indexOf(QLatin1String("%d"));
    if (nPlaceholder >= 0)
        strText.replace(nPlaceholder, 2, QString::number(nRow));
    return strText;
}

} // namespace

ZelMultiProperty::ZelMultiProperty(const QString& strName, ZelPropertyContainer* pOwner,
                                   const QStringList& astrChildPatterns, const QList<int>& anChildTypes, int nSaved)
    : ZelProperty(strName, pOwner, PT_INTEGER, nSaved)
    , m_astrChildPatterns(astrChildPatterns)
    , m_anChildTypes(anChildTypes)
    , m_uMultiFlags(kValid | kUserRowEdits)
{
    if (ValidatePatterns())
        return;
    // The check may have set the grouped flag from the first pattern before a later one failed, so
    // both flags are cleared.
    m_uMultiFlags &= std::uint8_t(~(kValid | kGrouped));
    const ZelPropertyContainer* pContainer = GetContainer();
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Multiproperty [%s] in container [%s] is invalid\n",
                            qPrintable(GetName()),
                            pContainer != nullptr ? qPrintable(pContainer->GetName()) : "(no container)");
    m_astrChildPatterns.clear();
    m_anChildTypes.clear();
}

// The children belong to the container, so dropping the table deletes none of them.
ZelMultiProperty::~ZelMultiProperty() = default;

// Forwards the state to the children present at the call; nothing is stored here for rows added
// later.
void ZelMultiProperty::SetEnabled(bool bEnabled)
{
    for (const std::vector<ZelProperty*>& apRow : m_aapRows)
    {
        for (ZelProperty* pChild : apRow)
            pChild->SetEnabled(bEnabled);
    }
}

bool ZelMultiProperty::IsMultiProperty() const
{
    return true;
}

// Adds a row at the end, complete or not at all, and returns its first child, or null when the row
// could not be made. The container is told of a change even when creating a child failed.
ZelProperty* ZelMultiProperty::AddRow()
{
    ZelPropertyContainer* pOwner = GetContainer();
    if (!IsValid() || pOwner == nullptr)
        return nullptr;

    // The count before the row is stored is its zero-based number: with two rows present the new
    // children are named with 2.
    const int nRow = GetRowCount();
    const int nColumns = GetColumnCount();
    std::vector<ZelProperty*> apRow;
    apRow.reserve(size_t(nColumns));
    for (int nColumn = 0; nColumn < nColumns; ++nColumn)
    {
        ZelProperty* pChild = CreateChild(pOwner, nColumn, nRow);
        if (pChild == nullptr)
            break;
        apRow.push_back(pChild);
    }

    ZelProperty* pFirst = nullptr;
    if (int(apRow.size()) == nColumns)
    {
        m_aapRows.push_back(apRow);
        pFirst = apRow.front();
    }
    else
    {
        // Left in the container, the children of a broken row would carry the keys of the next
        // row and be found (and loaded) in place of its real children.
        for (ZelProperty* pChild : apRow)
            pOwner->DeleteProperty(pChild);
    }
    ReportRowsChanged(pOwner);
    return pFirst;
}

// Deletes the given row, or the last one for -1. On an empty table -1 returns without reporting a
// change.
void ZelMultiProperty::RemoveRow(int nRow)
{
    ZelPropertyContainer* pOwner = GetContainer();
    if (!IsValid() || pOwner == nullptr)
        return;
    if (nRow == -1 && m_aapRows.empty())
        return;

    if (nRow == -1)
    {
        // The row is copied and taken out of the table before its children are deleted, so the
        // table never holds pointers to deleted properties.
        const std::vector<ZelProperty*> apRow = m_aapRows.back();
        m_aapRows.pop_back();
        for (ZelProperty* pChild : apRow)
            pOwner->DeleteProperty(pChild);
    }
    else if (nRow >= 0 && nRow < GetRowCount())
    {
        const std::vector<ZelProperty*> apRow = m_aapRows[size_t(nRow)];
        m_aapRows.erase(m_aapRows.begin() + nRow);
        for (ZelProperty* pChild : apRow)
            pOwner->DeleteProperty(pChild);
        // Renamed in row order: each new key was freed by the row before it.
        for (int nLater = nRow; nLater < GetRowCount(); ++nLater)
        {
            // The erase has already moved the later rows down, so nLater is the new number.
            // Removing row 1 of four renames old row 2 to 1, then old row 3 to 2.
            const std::vector<ZelProperty*>& apLater = m_aapRows[size_t(nLater)];
            for (size_t nColumn = 0; nColumn < apLater.size(); ++nColumn)
                apLater[nColumn]->SetName(ChildKey(int(nColumn), nLater));
        }
    }
    // Out of range too: the request itself counts as a change of the table.
    ReportRowsChanged(pOwner);
}

// Adds or removes rows at the end until the count fits. Each step reports its own change, so going
// from 2 to 5 rows notifies the container three times, and an equal count not at all.
bool ZelMultiProperty::SetRowCount(qint64 nRows)
{
    // The count usually comes from a document: it is checked before it makes a single property.
    if (nRows < 0 || nRows > kMaxRowCount)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>ZelMultiProperty (%s): row count %lld is out of range (0 to %d).\n",
                                qPrintable(GetFullName()), static_cast<long long>(nRows), kMaxRowCount);
        return false;
    }
    // Without a container or valid patterns the rows cannot change; loops below would not end.
    if (!IsValid() || GetContainer() == nullptr)
        return GetRowCount() == nRows;
    while (GetRowCount() > nRows)
        RemoveRow(-1);
    while (GetRowCount() < nRows)
    {
        // Rows added before the failure stay in the table.
        if (AddRow() == nullptr)
            return false;
    }
    return true;
}

// The order is row by row, the same that GetChildAt counts in.
std::vector<ZelProperty*> ZelMultiProperty::GetAllChildren() const
{
    std::vector<ZelProperty*> apChildren;
    apChildren.reserve(m_aapRows.size() * size_t(GetColumnCount()));
    for (const std::vector<ZelProperty*>& apRow : m_aapRows)
        apChildren.insert(apChildren.end(), apRow.begin(), apRow.end());
    return apChildren;
}

std::vector<ZelProperty*> ZelMultiProperty::GetRow(int nRow) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return {};
    return m_aapRows[size_t(nRow)];
}

ZelProperty* ZelMultiProperty::GetChild(int nRow, int nColumn) const
{
    if (nRow < 0 || nRow >= GetRowCount() || nColumn < 0 || nColumn >= GetColumnCount())
        return nullptr;
    return m_aapRows[size_t(nRow)][size_t(nColumn)];
}

ZelProperty* ZelMultiProperty::GetChildAt(int nIndex) const
{
    const int nColumns = GetColumnCount();
    // Zero columns must be caught before the division below. With three columns index 7 is row 2,
    // column 1; an index past the end yields a row that GetChild answers with null.
    if (nColumns == 0 || nIndex < 0)
        return nullptr;
    return GetChild(nIndex / nColumns, nIndex % nColumns);
}

void ZelMultiProperty::SetDefaults(const std::vector<ZelPropertyValue>& aDefaults)
{
    // One value per column is required because CreateChild indexes this list by column without a
    // further check. Existing rows keep their values; the defaults apply to rows added afterwards.
    if (aDefaults.size() != size_t(GetColumnCount()))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>ZelMultiProperty (%s): size of default values (%zd) does not match size of "
                                "children (%zd).\n",
                                qPrintable(GetFullName()), SignedSize(aDefaults.size()), SignedSize(GetColumnCount()));
        return;
    }
    m_aDefaults = aDefaults;
}

void ZelMultiProperty::SetChildEnumeration(int nColumn, const QStringList& astrNames, const QList<qint32>& anValues,
                                           const std::vector<bool>& abKeepColumns)
{
    if (nColumn < 0 || nColumn >= GetColumnCount() || m_anChildTypes[nColumn] != PT_INTEGER)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>ZelMultiProperty (%s): index %d is out of range or not an int type.\n",
                                qPrintable(GetFullName()), nColumn);
        return;
    }
    // Stored for children created later, whatever the keep list says; that list only decides
    // whether existing rows are updated now.
    m_mapEnumerations[nColumn] = SColumnEnumeration{astrNames, anValues};
    m_abKeepEnumeration = abKeepColumns;
    // A keep list shorter than the column number counts as not keeping.
    if (size_t(nColumn) < m_abKeepEnumeration.size() && m_abKeepEnumeration[size_t(nColumn)])
        return;
    for (const std::vector<ZelProperty*>& apRow : m_aapRows)
        apRow[size_t(nColumn)]->SetEnumeration(astrNames, anValues);
}

void ZelMultiProperty::SetAllowsUserRowEdits(bool bAllow)
{
    m_uMultiFlags = bAllow ? std::uint8_t(m_uMultiFlags | kUserRowEdits) : std::uint8_t(m_uMultiFlags & ~kUserRowEdits);
}

// Accepts either one pattern without a grouping colon or a set of patterns that all have one after
// the row number. ":%d:Geometry" has its placeholder at 1 and its colon at 3, so it groups;
// ":Set:%d" has the colon at 4 before the placeholder at 5 and is refused.
bool ZelMultiProperty::ValidatePatterns()
{
    if (m_astrChildPatterns.isEmpty() || m_anChildTypes.isEmpty())
        return false;
    // A row is made column by column from both lists, so they must pair up.
    if (m_astrChildPatterns.size() != m_anChildTypes.size())
        return false;

    for (qsizetype i = 0; i < m_astrChildPatterns.size(); ++i)
    {
        const QString& strPattern = m_astrChildPatterns[i];
        const qsizetype nPlaceholder = strPattern.size() < 2 ? -1 : strPattern.indexOf(QLatin1String("%d"));
        // A leading colon separates the pattern from the property's name; only a later one groups.
        const qsizetype nColon = strPattern.size() < 2 ? -1 : strPattern.indexOf(QLatin1Char(':'), 1);
        if (nPlaceholder < 0)
            return false;
        if (nColon < 0)
        {
            // A plain list (": Generators %d") has exactly one column.
            if (m_astrChildPatterns.size() != 1)
                return false;
            continue;
        }
        if (nColon < nPlaceholder)
            return false;
        // ":%d:Geometry", ":Set %d:Name": the row number names a group of columns.
        if (i == 0)
            m_uMultiFlags |= kGrouped;
        else if ((m_uMultiFlags & kGrouped) == 0)
            return false;
    }
    return true;
}

// The key is the table's own name followed by the filled pattern: a table "UV" with ":Set %d:Name"
// gives "UV:Set 2:Name" in row 2.
QString ZelMultiProperty::ChildKey(int nColumn, int nRow) const
{
    return GetName() + FormatPattern(m_astrChildPatterns[nColumn], nRow);
}

ZelProperty* ZelMultiProperty::CreateChild(ZelPropertyContainer* pOwner, int nColumn, int nRow)
{
    const QString strKey = ChildKey(nColumn, nRow);
    const QString strEditorName = GetEditorName() + FormatPattern(m_astrChildPatterns[nColumn], nRow);
    const int nType = m_anChildTypes[nColumn];

    // Custom children come from the application and get only their editor name here; the row mark,
    // enumeration and default below are for built-in types.
    if (nType >= kFirstCustomType)
    {
        ZelSysApp* pApp = ZelSysApp::Get();
        ZelProperty* pChild = pApp != nullptr ? pApp->CreateCustomProperty(nType, pOwner, strKey, IsSaved()) : nullptr;
        if (pChild != nullptr)
            pChild->SetEditorName(strEditorName);
        return pChild;
    }

    ZelProperty* pChild = pOwner->CreateProperty(strKey, nType, IsSaved() ? 1 : 0);
    if (pChild == nullptr)
        return nullptr;
    pChild->SetEditorName(strEditorName);
    pChild->SetRowProperty(true);
    if (const auto it = m_mapEnumerations.find(nColumn); it != m_mapEnumerations.end())
        pChild->SetEnumeration(it->second.m_astrNames, it->second.m_anValues);
    if (!m_aDefaults.empty())
        pChild->SetValue(m_aDefaults[size_t(nColumn)]);
    return pChild;
}

void ZelMultiProperty::ReportRowsChanged(ZelPropertyContainer* pOwner)
{
    // Marked as changed first, so the container already finds the flag set when it is notified.
    // Callers update the rows beforehand for the same reason.
    SetChanged(true);
    pOwner->OnPropertyChanged(ZelPropertyContainer::kValueChange | ZelPropertyContainer::kStructureChange, this);
}
