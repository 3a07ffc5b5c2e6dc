/*
 * Stands in for a scene-graph node: the overridden queries return public fields a test may change
 * at any time, and the notification overrides record their calls.
 */
#pragma once

#include "framework/ZelDisplayObject.h"

#include <QString>

#include <vector>

// A display object whose answers the scene-graph tests choose, counting what it is told.
class CTestDisplayObject : public ZelDisplayObject
{
public:
    // A null name leaves SetName uncalled, so an unnamed object can be tested too.
    explicit CTestDisplayObject(const char* pszName = nullptr)
    {
        if (pszName != nullptr)
            SetName(QString::fromLatin1(pszName));
    }

    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestDisplayObject"); }
    bool IsPlacedFirst() const override { return m_bPlacedFirst; }
    bool HasTransform() const override { return m_bHasTransform; }
    bool IsTraversalLeaf() const override { return m_bTraversalLeaf; }
    bool IsInactive() const override { return m_bInactive; }
    bool CountsForBounds() const override { return m_bCountsForBounds; }
    void OnChildrenChanged() override { ++m_nChildrenChanged; }
    // Logs the argument first, then passes the call on, so the base class still does its own work.
    void InvalidateTransform(bool bFromAncestor) override
    {
        m_abInvalidations.push_back(bFromAncestor);
        ZelDisplayObject::InvalidateTransform(bFromAncestor);
    }

    bool m_bPlacedFirst = false;
    bool m_bHasTransform = true;
    bool m_bTraversalLeaf = false;
    bool m_bInactive = false;
    bool m_bCountsForBounds = true;
    int m_nChildrenChanged = 0;
    std::vector<bool> m_abInvalidations;
};
