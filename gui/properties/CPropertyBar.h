#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <vector>

class CFlowLayout;
class CMyLineEdit;
class CScrollableToolbox;
class QScrollArea;
class CScrollableToolboxItem;
class QButtonGroup;
class QToolButton;
class ZelProperty;
class ZelPropertyContainer;

// The property sheet of the selection: filter tabs from the object's property groups (each a
// regular expression) plus "All" and "Favorites", a search field with the pattern language, and the
// sheet with one row per property that every selected object has. Rows edit the same property of
// every selected object.
class CPropertyBar : public QWidget
{
    Q_OBJECT

public:
    explicit CPropertyBar(QWidget* pParent = nullptr);
    ~CPropertyBar() override;

    // The objects shown; the first one's values and property order lead. Rebuild shows them.
    void SetObjects(const std::vector<ZelPropertyContainer*>& apObjects);
    const std::vector<ZelPropertyContainer*>& GetObjects() const { return m_apObjects; }
    // Recycles the sheet and makes the rows again: the protocol of a full property-bar refresh.
    void Rebuild();
    // Reloads the values of the rows there are.
    void RefreshValues();
    // Empties the sheet when it shows the object, which is going; true when it did. The rest of
    // the objects stay listed for the next rebuild.
    bool ForgetObject(const ZelPropertyContainer* pObject);
    // One row for the property of every object, with its title; a repeatable group gets one child
    // item per row of the group.
    CScrollableToolboxItem* CreateRow(const QString& strTitle, const std::vector<ZelProperty*>& apProperties);
    // Lets every property sheet make this layer's number and curve rows; the constructor calls it.
    static void RegisterRowKinds();

    void SetToolboxOption(bool bStacking);
    void SetSmoothScrolling(bool bSmooth);
    void SetEditModeColors(bool bOn);

    // ---- Filters ----
    // The chosen tab's label: "All", "Favorites" or one of the object's groups.
    QString GetFilterName() const { return m_strFilter; }
    void SelectFilter(const QString& strLabel);
    void SetFilterText(const QString& strText);
    QString GetFilterText() const;
    QStringList GetFilterLabels() const;
    QToolButton* FindFilterButton(const QString& strLabel) const;
    CMyLineEdit* GetSearchField() const { return m_pSearch; }

    // ---- Favourites, kept in the settings per object type ----
    QStringList GetFavorites(const QString& strTypeKey) const;
    void AddFavorite(const QString& strTypeKey, const QString& strName);
    void RemoveFavorite(const QString& strTypeKey, const QString& strName);
    void ClearFavorites(const QString& strTypeKey);

    CScrollableToolbox* GetToolbox() const { return m_pToolbox; }

    // A panel shown instead of the rows while the active tree window edits freehand; each rebuild
    // in that mode calls fnSync so that the panel loads the window's state.
    void SetFreehandPanel(QWidget* pPanel, std::function<void()> fnSync);
    QWidget* GetFreehandPanel() const { return m_pFreehandPanel; }

private:
    struct SFilterTab
    {
        QString m_strLabel;
        QString m_strPattern;
        QString m_strHelp;
    };

    void RebuildFilterButtons();
    bool PassesFilter(ZelProperty* pProperty, const QStringList& astrFavorites) const;
    // The chosen group's filter contained in, or found as a regular expression in, the editor name
    // of the property or of one of its rows.
    bool PassesGroup(ZelProperty* pProperty) const;
    bool IsShown(ZelPropertyContainer* pObject, ZelProperty* pProperty) const;
    // " [behaviour]" for a force's curve row whose force has several behaviours; else empty.
    static QString BehaviorSuffix(ZelPropertyContainer* pObject, ZelProperty* pProperty);
    // The group item for a colon path, made on first use.
    CScrollableToolboxItem* GroupFor(const QStringList& astrPath);

    std::vector<ZelPropertyContainer*> m_apObjects;
    CScrollableToolbox* m_pToolbox = nullptr;
    CMyLineEdit* m_pSearch = nullptr;
    QWidget* m_pFilterHost = nullptr;
    CFlowLayout* m_pFilterLayout = nullptr;
    QButtonGroup* m_pFilterGroup = nullptr;
    std::vector<SFilterTab> m_aTabs;
    // The type key the tabs were made for; the tabs are made again only when it changes.
    QString m_strTabsTypeKey;
    QString m_strFilter;
    QRegularExpression m_tabExpression;
    QRegularExpression m_searchExpression;
    std::map<QString, CScrollableToolboxItem*> m_mapGroups;
    // Every group item of the sheet, and the unnamed ones among them that carry a group on after
    // one of its sub-groups.
    std::set<const CScrollableToolboxItem*> m_setGroupItems;
    std::set<const CScrollableToolboxItem*> m_setContinuations;
    QWidget* m_pFreehandPanel = nullptr;
    QScrollArea* m_pFreehandArea = nullptr; // a child, holding the panel
    std::function<void()> m_fnFreehandSync;
};
