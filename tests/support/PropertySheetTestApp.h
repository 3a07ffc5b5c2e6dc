/*
 * Plays both the application and the widget kit's host, so that sheet rows can run without a main
 * window. Calls that ask for something are written to public members; calls that ask a question
 * are answered from members the test sets beforehand. Lists and counters grow over the object's
 * life, while the colour, help and spline members hold just the latest request.
 */
#pragma once

#include "framework/CSplineProperty.h"
#include "framework/SGUID.h"
#include "framework/ZelConsoleApp.h"
#include "framework/ZelPropertyContainer.h"
#include "gui/kit/CWidgetKitHost.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>

#include <string>
#include <utility>
#include <vector>

// The application around a property sheet under test: records what rows ask of it (undo steps,
// refreshes, favourites, the colour picker) instead of acting on a window.
class CPropertySheetTestApp : public ZelConsoleApp, public CWidgetKitHost
{
public:
    CPropertySheetTestApp() { CWidgetKitHost::Set(this); }

    // The object pointer is kept as given and not owned, so follow an entry only while that object
    // lives. bCreated is dropped.
    void AddUndo(ZelBase* pObject, const QString& strLabel, bool /*bCreated*/) override
    {
        m_aUndo.emplace_back(pObject, strLabel);
    }
    void RequestPropertyBarRefresh(bool bFull, bool bNow) override { m_aRefreshes.emplace_back(bFull, bNow); }
    void RequestRedraw() override { ++m_nRedraws; }
    bool IsShiftDown() override { return m_bShift; }
    QString GetPropertyFilterName() override { return m_strFilterName; }
    void AddFavoriteProperty(const QString& strTypeKey, const QString& strName) override
    {
        // A type key "SheetObject" and a name "Length" are kept as "SheetObject/Length".
        m_astrFavorites.push_back(strTypeKey + u'/' + strName);
    }
    // Pieces are joined with nothing between them; pText must not be null.
    void WriteText(const char* pText) override { m_strPrinted += pText; }

    // No picker opens and the slot is not invoked: a test that wants a colour chosen calls the
    // kept receiver and slot itself.
    void EditColor(const QString& /*strTitle*/, const QColor& colour, QObject* pReceiver, const char* pszSlot,
                   const QPoint& /*position*/) override
    {
        m_pColorReceiver = pReceiver;
        m_strColorSlot = pszSlot;
        m_openedColor = colour;
    }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        // The arguments are ignored, so the test sets the answer before the row asks.
        return m_strChosenFile;
    }
    void ShowContextHelp(ZelPropertyContainer* pSubject, const QString& strGroup) override
    {
        m_pHelpSubject = pSubject;
        m_strHelpGroup = strGroup;
    }

    void EditSpline(const std::vector<CSplineProperty*>& apProperties, int nMode, const QPoint& position, float fStart,
                    float fEnd, int nLevel) override
    {
        // A second call overwrites all of these, so read them before the next request.
        m_apEditedSplines = apProperties;
        m_nSplineMode = nMode;
        m_splinePosition = position;
        m_fSplineRangeEnd = fEnd;
        m_fSplineRangeStart = fStart;
        m_nSplineLevel = nLevel;
    }
    void ImportMaterialAsset() override { ++m_nMaterialImports; }
    void ImportMeshAsset() override { ++m_nMeshImports; }
    void ShowAssetInPane(int nKind, int nId) override { m_aShownAssets.emplace_back(nKind, nId); }

    std::vector<std::pair<ZelBase*, QString>> m_aUndo;
    std::vector<CSplineProperty*> m_apEditedSplines;
    int m_nSplineMode = 0;
    QPoint m_splinePosition;
    float m_fSplineRangeStart = 0.0f;
    float m_fSplineRangeEnd = 0.0f;
    int m_nSplineLevel = 0;
    int m_nMaterialImports = 0;
    int m_nMeshImports = 0;
    std::vector<std::pair<int, int>> m_aShownAssets;
    // First is bFull, second is bNow.
    std::vector<std::pair<bool, bool>> m_aRefreshes;
    int m_nRedraws = 0;
    bool m_bShift = false;
    QString m_strFilterName;
    std::vector<QString> m_astrFavorites;
    std::string m_strPrinted;
    QObject* m_pColorReceiver = nullptr;
    QString m_strColorSlot;
    QColor m_openedColor;
    QString m_strChosenFile;
    ZelPropertyContainer* m_pHelpSubject = nullptr;
    QString m_strHelpGroup;
};

// An object that only holds properties.
class CPropertySheetObject : public ZelPropertyContainer
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("SheetObject"); }
};
