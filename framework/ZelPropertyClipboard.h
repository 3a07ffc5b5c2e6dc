#pragma once

#include "framework/SCopiedProperty.h"

#include <QString>

#include <vector>

// The program-wide clipboard of captured property values: the label says which kind of object the
// values came from, so that only that kind offers to paste them.
struct SPropertyClipboard
{
    QString m_strLabel;
    std::vector<SCopiedProperty> m_aValues;

    void Clear()
    {
        m_strLabel.clear();
        m_aValues.clear();
    }
};

// GUI thread only.
SPropertyClipboard& ZelPropertyClipboard();
