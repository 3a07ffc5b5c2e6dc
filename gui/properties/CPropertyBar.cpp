/*
 * Turns the selected objects into a sheet of grouped property rows. Nearly every change of filter,
 * search text or favourites ends in Rebuild, which refreshes the tabs, empties the toolbox,
 * compiles the two expressions and then walks the first object's properties. A property gets a row
 * when it is shown, passes the filters and has a shown counterpart of the same type in each other
 * object; GroupFor then finds its place and CreateRow makes the row. The group map and sets hold
 * bare pointers to toolbox items, so they must be cleared whenever the items are recycled or
 * discarded.
 */
#include "gui/properties/CPropertyBar.h"

#include "framework/CArborvaneBaseObject.h"
#include "framework/CSplineProperty.h"
#include "framework/GlobToRegularExpression.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelStaticTables.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CAviProperty.h"
#include "gui/kit/CFlowLayout.h"
#include "gui/kit/CMyLineEdit.h"
#include "gui/kit/CPropertyRowFactory.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/properties/CAviNumber.h"
#include "gui/properties/CAviSpline.h"
#include "gui/properties/CVarianceSettingsDialog.h"
#include "model/generators/CGenerator.h"
#include "scene/forces/CForceObject.h"

#include <QScrollArea>
#include <QButtonGroup>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The tab labels double as keys: m_strFilter stores one of them and the code compares it with
// these constants, so they are kept out of tr().
const QString kstrAll = QStringLiteral("All");
const QString kstrFavorites = QString::fromLatin1(c_szFavoritesCategory);
// A property whose editor name names no group sits under this one.
const QString kstrGeneral = QStringLiteral("General");

// The slash is the group separator of QSettings, so each type key gets its own entry under one
// common group and can be read or removed without touching those of other types.
QString FavoritesKey(const QString& strTypeKey)
{
    return QString::fromLatin1(c_szPropertyFavoritesGroup) + u'/' + strTypeKey;
}

} // namespace

// The order matters at the end: RebuildFilterButtons needs the filter host, its layout and the
// button group. No object is set yet, so this first call makes just the "All" and "Favorites"
// tabs.
CPropertyBar::CPropertyBar(QWidget* pParent) : QWidget(pParent), m_strFilter(kstrAll)
{
    setObjectName(QStringLiteral("PropertyBar"));
    RegisterRowKinds();
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(2, 2, 2, 2);
    pLayout->setSpacing(3);
    m_pFilterHost = new QWidget(this);
    m_pFilterLayout = new CFlowLayout(m_pFilterHost, 0, 2, 2);
    m_pFilterGroup = new QButtonGroup(this);
    m_pFilterGroup->setExclusive(true);
    pLayout->addWidget(m_pFilterHost);

    m_pSearch = new CMyLineEdit(this);
    m_pSearch->setObjectName(QStringLiteral("PropertyFilter"));
    m_pSearch->setPlaceholderText(tr("Search properties"));
    m_pSearch->setClearButtonEnabled(true);
    m_pSearch->setToolTip(tr("Names to show: * and ? are wildcards, = matches whole names, == also their case; "
                             "combine with & | ! and parentheses"));
    connect(m_pSearch, &QLineEdit::textChanged, this, [this] { Rebuild(); });
    pLayout->addWidget(m_pSearch);

    m_pToolbox = new CScrollableToolbox(this);
    m_pToolbox->setObjectName(QStringLiteral("Toolbox"));
    m_pToolbox->setFrameStyle(QFrame::NoFrame);
    m_pToolbox->SetRebuiltWithPropertyBar(true);
    // The toolbox's height hint is ignored, so a long sheet does not ask the window to grow; the
    // stretch of 1 below gives it the height the filters and search field leave.
    m_pToolbox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    pLayout->addWidget(m_pToolbox, 1);
    RebuildFilterButtons();
}

CPropertyBar::~CPropertyBar() = default;

// Keeps bare pointers and takes no ownership. Until Rebuild runs, the sheet still has the rows of
// the former objects. An object that is going must be reported through ForgetObject, or the list
// keeps a dangling pointer.
void CPropertyBar::SetObjects(const std::vector<ZelPropertyContainer*>& apObjects)
{
    m_apObjects = apObjects;
}

void CPropertyBar::SetToolboxOption(bool bStacking)
{
    m_pToolbox->SetOption(bStacking);
}

void CPropertyBar::SetSmoothScrolling(bool bSmooth)
{
    m_pToolbox->SetSmoothScrolling(bSmooth);
}

void CPropertyBar::SetEditModeColors(bool bOn)
{
    m_pToolbox->SetEditModeColors(bOn);
}

// Neither the filters nor the set of rows is looked at again, so a change that shows or hides a
// property needs Rebuild instead.
void CPropertyBar::RefreshValues()
{
    m_pToolbox->Refresh();
}

// ---- Filters ----

void CPropertyBar::RebuildFilterButtons()
{
    // "All" must stay the first tab: the fallback at the end of this method checks the button with
    // id 0.
    std::vector<SFilterTab> aTabs{{kstrAll, QString(), tr("Every property")}};
    ZelPropertyContainer* pFirst = m_apObjects.empty() ? nullptr : m_apObjects.front();
    // The cast of a null pointer gives null, so an empty selection, like an object of another
    // class, adds no group tabs. With several objects the first one alone decides the tabs.
    if (auto* pObject = dynamic_cast<CArborvaneBaseObject*>(pFirst))
    {
        std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups;
        pObject->BuildToolbarGroups(aGroups, nullptr);
        for (const CArborvaneBaseObject::SToolbarGroup& group : aGroups)
            aTabs.push_back({group.m_strLabel, group.m_strPattern, group.m_strHelp});
    }
    aTabs.push_back({kstrFavorites, QString(), tr("The properties marked as favourites for this kind of object")});

    // Tabs equal in number, order, label and pattern keep their buttons, which spares the layout
    // and the checked state on the many rebuilds that change no tab. Help texts are not compared.
    bool bSame = aTabs.size() == m_aTabs.size();
    for (std::size_t i = 0; bSame && i < aTabs.size(); ++i)
        bSame = aTabs[i].m_strLabel == m_aTabs[i].m_strLabel && aTabs[i].m_strPattern == m_aTabs[i].m_strPattern;
    if (bSame)
        return;
    m_aTabs = aTabs;
    // buttons() returns a list of its own, so removing from the group inside the loop does not
    // disturb the iteration.
    for (QAbstractButton* pButton : m_pFilterGroup->buttons())
    {
        m_pFilterGroup->removeButton(pButton);
        delete pButton;
    }
    bool bChosenThere = false;
    for (std::size_t i = 0; i < m_aTabs.size(); ++i)
    {
        auto* pButton = new QToolButton(m_pFilterHost);
        pButton->setObjectName(QStringLiteral("PropertyFilterButton"));
        pButton->setText(m_aTabs[i].m_strLabel);
        pButton->setToolTip(m_aTabs[i].m_strHelp);
        pButton->setCheckable(true);
        pButton->setAutoRaise(true);
        // The button's id is its index in m_aTabs.
        m_pFilterGroup->addButton(pButton, int(i));
        m_pFilterLayout->addWidget(pButton);
        // A child widget made while its parent is already visible stays hidden until it is shown.
        pButton->show();
        // The lambda holds its own copy of the label, since m_aTabs is replaced when the tabs
        // change.
        const QString strLabel = m_aTabs[i].m_strLabel;
        connect(pButton, &QToolButton::clicked, this, [this, strLabel] { SelectFilter(strLabel); });
        if (strLabel == m_strFilter)
        {
            pButton->setChecked(true);
            bChosenThere = true;
        }
    }
    // A tab the new object does not have falls back to all its properties.
    if (!bChosenThere)
    {
        m_strFilter = kstrAll;
        m_pFilterGroup->button(0)->setChecked(true);
    }
}

// Checking the buttons here keeps them in step when the call comes from code and not from a click.
// The filter is stored before Rebuild, which looks up the pattern by this label.
void CPropertyBar::SelectFilter(const QString& strLabel)
{
    m_strFilter = strLabel;
    for (QAbstractButton* pButton : m_pFilterGroup->buttons())
        pButton->setChecked(pButton->text() == strLabel);
    Rebuild();
}

// Rebuilding is left to the field's textChanged signal. Setting the text it already has emits no
// signal, so the sheet then stays as it is.
void CPropertyBar::SetFilterText(const QString& strText)
{
    m_pSearch->setText(strText);
}

QString CPropertyBar::GetFilterText() const
{
    return m_pSearch->text();
}

// The order is that of the tabs: "All", the groups of the first object, then "Favorites".
QStringList CPropertyBar::GetFilterLabels() const
{
    QStringList astrLabels;
    for (const SFilterTab& tab : m_aTabs)
        astrLabels.append(tab.m_strLabel);
    return astrLabels;
}

// Returns the first button with this text, or null when the current tabs have none. The static
// cast holds because RebuildFilterButtons, which fills the group, adds only QToolButton objects.
// The pointer lasts until the tabs are next remade.
QToolButton* CPropertyBar::FindFilterButton(const QString& strLabel) const
{
    for (QAbstractButton* pButton : m_pFilterGroup->buttons())
    {
        if (pButton->text() == strLabel)
            return static_cast<QToolButton*>(pButton);
    }
    return nullptr;
}

// Reads m_tabExpression, which Rebuild compiles before it filters. "All" and "Favorites" have an
// empty pattern and so let everything through here.
bool CPropertyBar::PassesGroup(ZelProperty* pProperty) const
{
    const QString strPattern = m_tabExpression.pattern();
    if (strPattern.isEmpty())
        return true;
    // The literal test minds case, the expression does not. The literal one is needed for patterns
    // with special characters: "Size (m)" as an expression finds "Size m" but not the name "Size
    // (m)".
    const auto passes = [&](const QString& strName) {
        return strName.contains(strPattern) || m_tabExpression.match(strName).hasMatch();
    };
    if (passes(pProperty->GetEditorName()))
        return true;
    // A list's rows are rows of the sheet too: a group may name them ("Mesh:Material:") and not the list.
    if (pProperty->IsMultiProperty())
    {
        for (ZelProperty* pChild : static_cast<ZelMultiProperty*>(pProperty)->GetAllChildren())
        {
            if (passes(pChild->GetEditorName()))
                return true;
        }
    }
    return false;
}

// The three conditions must all hold. Favourites and the search look at the property's own editor
// name only, while the group test also accepts a match in one of a list's rows.
bool CPropertyBar::PassesFilter(ZelProperty* pProperty, const QStringList& astrFavorites) const
{
    const QString strName = pProperty->GetEditorName();
    if (m_strFilter == kstrFavorites && !astrFavorites.contains(strName))
        return false;
    if (!PassesGroup(pProperty))
        return false;
    return m_searchExpression.pattern().isEmpty() || m_searchExpression.match(strName).hasMatch();
}

// ---- Favourites ----

QStringList CPropertyBar::GetFavorites(const QString& strTypeKey) const
{
    // A type without an entry reads as an empty list.
    return QSettings().value(FavoritesKey(strTypeKey)).toStringList();
}

// A name already in the list is not stored twice. The names are editor names, since PassesFilter
// looks those up, so renaming a property's editor name drops it from the favourites.
void CPropertyBar::AddFavorite(const QString& strTypeKey, const QString& strName)
{
    QStringList astrFavorites = GetFavorites(strTypeKey);
    if (!astrFavorites.contains(strName))
    {
        astrFavorites.append(strName);
        QSettings().setValue(FavoritesKey(strTypeKey), astrFavorites);
    }
    Rebuild();
}

// Removing the last name leaves an entry with an empty list, where ClearFavorites deletes the
// entry; both read back as no favourites.
void CPropertyBar::RemoveFavorite(const QString& strTypeKey, const QString& strName)
{
    QStringList astrFavorites = GetFavorites(strTypeKey);
    astrFavorites.removeAll(strName);
    QSettings().setValue(FavoritesKey(strTypeKey), astrFavorites);
    Rebuild();
}

void CPropertyBar::ClearFavorites(const QString& strTypeKey)
{
    QSettings().remove(FavoritesKey(strTypeKey));
    Rebuild();
}

// ---- Rows ----

QString CPropertyBar::BehaviorSuffix(ZelPropertyContainer* pObject, ZelProperty* pProperty)
{
    // A switched-on force row of a force with several behaviours names the chosen one.
    auto* pGenerator = dynamic_cast<CGenerator*>(pObject);
    // The spline test must come before the static cast below, which does no check of its own.
    if (pGenerator == nullptr || !pProperty->IsSplineProperty())
        return QString();
    auto* pSpline = static_cast<CSplineProperty*>(pProperty);
    if (!pSpline->HasOption(CSplineProperty::kForceProperty) || !pSpline->HasOption(CSplineProperty::kEnableState))
        return QString();
    // The force is found by the last part of the editor name: "Forces:Wind" looks for "Wind".
    const CForceObject* pForce = pGenerator->FindForceByName(pSpline->GetEditorName().section(u':', -1));
    if (pForce == nullptr || !pForce->IsGeometry() || pForce->GetBehaviors().size() < 2)
        return QString();
    // An id that matches none of the behaviours falls through to the empty suffix.
    for (const SBehaviorAction& behavior : pForce->GetBehaviors())
    {
        if (behavior.m_nId == pSpline->GetForceBehaviorId())
            return QStringLiteral(" [") + behavior.m_strName + u']';
    }
    return QString();
}

// The generator test comes first because a CGenerator is also a CArborvaneBaseObject, and the
// second branch would skip FilterProperty. That call also sets the property's enabled state, so it
// has to run before the row is made. The qualified call picks the base class's own check.
bool CPropertyBar::IsShown(ZelPropertyContainer* pObject, ZelProperty* pProperty) const
{
    if (pProperty->IsRowProperty() || !pObject->IsPropertyShown(pProperty))
        return false;
    if (auto* pGenerator = dynamic_cast<CGenerator*>(pObject))
        return pGenerator->FilterProperty(pProperty) && pGenerator->CArborvaneBaseObject::IsPropertyShown(pProperty);
    if (auto* pObjectBase = dynamic_cast<CArborvaneBaseObject*>(pObject))
        return pObjectBase->IsPropertyShown(pProperty);
    return true;
}

// Walks the path from the outside in. For "Mesh", "Material" the keys are "Mesh:" and
// "Mesh:Material:", so equal names under different parents stay apart. The result is where the
// next row goes, which can be an unnamed continuation and not the group itself; an empty path
// gives null.
CScrollableToolboxItem* CPropertyBar::GroupFor(const QStringList& astrPath)
{
    QString strKey;
    CScrollableToolboxItem* pParent = nullptr;
    for (const QString& strPart : astrPath)
    {
        strKey += strPart + u':';
        auto it = m_mapGroups.find(strKey);
        if (it == m_mapGroups.end())
        {
            auto* pGroup = m_pToolbox->GetItem<CAviProperty>();
            pGroup->SetName(strPart);
            if (pParent != nullptr)
                pParent->AddChild(pGroup);
            else
                m_pToolbox->AddItem(pGroup);
            it = m_mapGroups.emplace(strKey, pGroup).first;
            m_setGroupItems.insert(pGroup);
        }
        pParent = it->second;
    }
    // A row after a sub-group of its own group would read as one of the sub-group's rows: an
    // unnamed group carries the group on, its line ending the sub-heading above.
    if (pParent == nullptr)
        return nullptr;
    // Only the last child counts. With rows A, then sub-group S, then row B, B finds S last and
    // gets a continuation; a following row C finds that continuation last and joins it. Another
    // sub-group after that makes the next row start a new one.
    const QList<CScrollableToolboxItem*>& apChildren = pParent->GetChildren();
    if (apChildren.isEmpty() || m_setGroupItems.count(apChildren.back()) == 0)
        return pParent;
    if (m_setContinuations.count(apChildren.back()) != 0)
        return apChildren.back();
    auto* pContinued = m_pToolbox->GetItem<CAviProperty>();
    pContinued->SetName(QString());
    pParent->AddChild(pContinued);
    m_setGroupItems.insert(pContinued);
    m_setContinuations.insert(pContinued);
    return pContinued;
}

CScrollableToolboxItem* CPropertyBar::CreateRow(const QString& strTitle, const std::vector<ZelProperty*>& apProperties)
{
    // A group's columns its objects hide (a behaviour's id, which references name) get no row. A
    // generator's node type sets a column's enabled state as it filters the column, before its
    // row reads it.
    return CPropertyRowFactory::CreateRow(*m_pToolbox, strTitle, apProperties,
                                          [this](std::size_t nObject, ZelProperty* pColumn) {
                                              // The index is used on m_apObjects, so apProperties
                                              // has to be in the order of the objects. A column
                                              // beyond the listed objects counts as shown.
                                              if (nObject >= m_apObjects.size())
                                                  return true;
                                              if (auto* pGenerator = dynamic_cast<CGenerator*>(m_apObjects[nObject]))
                                                  pGenerator->FilterProperty(pColumn);
                                              return m_apObjects[nObject]->IsPropertyShown(pColumn);
                                          });
}

// The creators capture nothing and get the toolbox as an argument, so they do not depend on the
// bar that registered them.
void CPropertyBar::RegisterRowKinds()
{
    CPropertyRowFactory::SetNumberRow([](CScrollableToolbox& toolbox) -> CAviProperty* {
        return toolbox.GetItem<CAviNumber>();
    });
    CPropertyRowFactory::SetSplineRow([](CScrollableToolbox& toolbox) -> CAviProperty* {
        return toolbox.GetItem<CAviSpline>();
    });
}

// The panel must not be null. The scroll area takes ownership of it and starts hidden; Rebuild
// decides when it is visible. fnSync may be empty, as Rebuild tests it before the call.
void CPropertyBar::SetFreehandPanel(QWidget* pPanel, std::function<void()> fnSync)
{
    m_pFreehandPanel = pPanel;
    m_fnFreehandSync = std::move(fnSync);
    pPanel->setObjectName(QStringLiteral("Freehand"));
    pPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pPanel->setContentsMargins(0, 0, 0, 0);
    // The panel is taller than many screens: it scrolls inside the bar rather than growing the
    // window past the screen, a size the window would then keep.
    m_pFreehandArea = new QScrollArea(this);
    m_pFreehandArea->setObjectName(QStringLiteral("FreehandArea"));
    m_pFreehandArea->setWidgetResizable(true);
    m_pFreehandArea->setFrameShape(QFrame::NoFrame);
    // A bar narrower than the panel's widest pane scrolls sideways too, so that no button is cut off
    // out of reach; the bar keeps its width, and the view beside it its room.
    m_pFreehandArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pFreehandArea->setWidget(pPanel);
    layout()->addWidget(m_pFreehandArea);
    m_pFreehandArea->hide();
}

// Compares addresses only and never reads the object. For an object not listed nothing changes.
// Otherwise the whole sheet goes, because each row holds the property of every listed object, the
// one going included.
bool CPropertyBar::ForgetObject(const ZelPropertyContainer* pObject)
{
    if (std::find(m_apObjects.begin(), m_apObjects.end(), pObject) == m_apObjects.end())
        return false;
    std::erase(m_apObjects, pObject);
    CVarianceSettingsDialog::ForgetOpenProperties();
    m_pToolbox->DiscardWidgets();
    m_mapGroups.clear();
    m_setGroupItems.clear();
    m_setContinuations.clear();
    return true;
}

void CPropertyBar::Rebuild()
{
    // The rows' properties may go with the rows: the variance dialog lets them go first.
    CVarianceSettingsDialog::ForgetOpenProperties();
    // Must come before the pattern is looked up below, as it can set m_strFilter back to "All".
    RebuildFilterButtons();
    m_pToolbox->RecycleWidgets();
    m_mapGroups.clear();
    m_setGroupItems.clear();
    m_setContinuations.clear();
    // Freehand editing (manipulator mode 2) shows its own panel in place of the filters and rows.
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bFreehand = m_pFreehandPanel != nullptr && pApp != nullptr && pApp->GetManipulatorMode() == 2;
    m_pFilterHost->setVisible(!bFreehand);
    m_pSearch->setVisible(!bFreehand);
    m_pToolbox->setVisible(!bFreehand);
    if (m_pFreehandArea != nullptr)
        m_pFreehandArea->setVisible(bFreehand);
    // The rows were recycled above, so the hidden toolbox holds none of the sheet's rows in this
    // mode; leaving it takes another Rebuild to fill it.
    if (bFreehand)
    {
        if (m_fnFreehandSync)
            m_fnFreehandSync();
        return;
    }
    if (m_apObjects.empty())
        return;

    QString strPattern;
    for (const SFilterTab& tab : m_aTabs)
    {
        if (tab.m_strLabel == m_strFilter)
            strPattern = tab.m_strPattern;
    }
    // Node types write their groups as regular expressions (anchors, look-aheads); the search field
    // keeps the pattern language users type.
    m_tabExpression = QRegularExpression(strPattern, QRegularExpression::CaseInsensitiveOption);
    m_searchExpression = GlobToRegularExpression(m_pSearch->text(), false, true);

    ZelPropertyContainer* pFirst = m_apObjects.front();
    const QStringList astrFavorites = GetFavorites(pFirst->GetTypeKey());
    std::vector<ZelProperty*> apProperties;
    pFirst->GetProperties(apProperties, false);
    std::vector<ZelProperty*> apSame;
    for (ZelProperty* pProperty : apProperties)
    {
        if (!IsShown(pFirst, pProperty) || !PassesFilter(pProperty, astrFavorites))
            continue;
        apSame.clear();
        apSame.push_back(pProperty);
        // Adds one match per object in the order of m_apObjects. The first object without a shown
        // property of this name and type ends the search, and the short list then drops the row:
        // with three objects, a miss in the second leaves size 1 against 3.
        for (std::size_t i = 1; i < m_apObjects.size(); ++i)
        {
            ZelProperty* pOther = m_apObjects[i]->FindProperty(pProperty->GetName());
            if (pOther == nullptr || pOther->GetType() != pProperty->GetType() || !IsShown(m_apObjects[i], pOther))
                break;
            apSame.push_back(pOther);
        }
        if (apSame.size() != m_apObjects.size())
            continue;
        // "Mesh:Material:Color" gives the groups "Mesh" and "Material" and the title "Color".
        // "Size" alone leaves no path and lands under "General". An empty editor name is titled
        // with the property's internal name. Empty parts are skipped, so "Mesh::Size" equals
        // "Mesh:Size".
        QStringList astrPath = pProperty->GetEditorName().split(u':', Qt::SkipEmptyParts);
        QString strTitle = astrPath.isEmpty() ? pProperty->GetName() : astrPath.takeLast();
        // With several objects the title names the behaviour of the first one.
        strTitle += BehaviorSuffix(pFirst, pProperty);
        if (astrPath.isEmpty())
            astrPath.append(kstrGeneral);
        GroupFor(astrPath)->AddChild(CreateRow(strTitle, apSame));
    }
    m_pToolbox->SelectPendingKey();
}
