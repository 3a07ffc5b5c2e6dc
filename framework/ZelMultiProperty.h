#pragma once

#include "framework/ZelProperty.h"
#include "framework/ZelPropertyValue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

class ZelPropertyContainer;

// A table of repeatable rows of child properties (a generator's material list, a force's mesh
// sets). The children are ordinary properties of the same container, keyed by the multi-property's
// name followed by their column's pattern with the row number in place of "%d"; rows are numbered
// from 0 and a child's key always carries its row's current index.
class ZelMultiProperty : public ZelProperty
{
public:
    // Rows a single call of SetRowCount may ask for. Rows are added one by one in the property
    // bar, so a count beyond this comes from a damaged document, not from a user.
    static constexpr int kMaxRowCount = 1024;

    // Checks the patterns; an invalid set is reported and leaves a multi-property whose row
    // operations do nothing. Made by ZelPropertyContainer::CreateMultiProperty.
    ZelMultiProperty(const QString& strName, ZelPropertyContainer* pOwner, const QStringList& astrChildPatterns,
                     const QList<int>& anChildTypes, int nSaved);
    // Frees only the tables: the children belong to the container.
    ~ZelMultiProperty() override;

    // Every child of every row; the multi-property's own bit stays as it is.
    void SetEnabled(bool bEnabled) override;
    bool IsMultiProperty() const override;

    bool IsValid() const { return (m_uMultiFlags & kValid) != 0; }
    int GetRowCount() const { return int(m_aapRows.size()); }
    int GetColumnCount() const { return int(m_anChildTypes.size()); }

    // The new row's first child, or null when the row could not be made whole.
    ZelProperty* AddRow();
    // -1 removes the last row; later rows move up and their children are renamed.
    void RemoveRow(int nRow);
    // Removes rows from the end or adds rows until there are nRows. A count outside
    // [0, kMaxRowCount] is reported and changes nothing; false also when a row cannot be made.
    bool SetRowCount(qint64 nRows);

    // All children, row by row.
    std::vector<ZelProperty*> GetAllChildren() const;
    // Empty when the row does not exist.
    std::vector<ZelProperty*> GetRow(int nRow) const;
    ZelProperty* GetChild(int nRow, int nColumn) const;
    // Row nIndex / columns, column nIndex % columns; null past the last child.
    ZelProperty* GetChildAt(int nIndex) const;

    // One value per column for the children of new rows; existing children keep theirs.
    void SetDefaults(const std::vector<ZelPropertyValue>& aDefaults);
    // Choices of an Integer column, given to its children in every existing row unless the column's
    // keep flag is set, and to the children of new rows in any case. abKeepColumns replaces the keep
    // flags of all columns.
    void SetChildEnumeration(int nColumn, const QStringList& astrNames, const QList<qint32>& anValues,
                             const std::vector<bool>& abKeepColumns);

    // For the property bar: the most rows the owner allows (-1: no limit) and whether the user may
    // add and remove rows. The table itself does not enforce either.
    int GetMaximumRowCount() const { return m_nMaximumRowCount; }
    void SetMaximumRowCount(int nMaximum) { m_nMaximumRowCount = nMaximum; }
    bool AllowsUserRowEdits() const { return (m_uMultiFlags & kUserRowEdits) != 0; }
    void SetAllowsUserRowEdits(bool bAllow);

private:
    static constexpr std::uint8_t kValid = 0x01;
    static constexpr std::uint8_t kGrouped = 0x02;
    static constexpr std::uint8_t kUserRowEdits = 0x04;

    struct SColumnEnumeration
    {
        QStringList m_astrNames;
        QList<qint32> m_anValues;
    };

    bool ValidatePatterns();
    // The multi-property's name followed by the column's pattern for row nRow.
    QString ChildKey(int nColumn, int nRow) const;
    ZelProperty* CreateChild(ZelPropertyContainer* pOwner, int nColumn, int nRow);
    void ReportRowsChanged(ZelPropertyContainer* pOwner);

    std::vector<std::vector<ZelProperty*>> m_aapRows; // children owned by the container
    QStringList m_astrChildPatterns;
    QList<int> m_anChildTypes;
    std::vector<ZelPropertyValue> m_aDefaults; // empty or one per column
    std::vector<bool> m_abKeepEnumeration;     // per column: new choices stay out of existing rows
    std::map<int, SColumnEnumeration> m_mapEnumerations;
    int m_nMaximumRowCount = -1;
    std::uint8_t m_uMultiFlags = 0;
};
