#pragma once

#include "gui/kit/CAviProperty.h"

#include <QPointer>

class CUvPatchDialog;

// The row of a UV patch property: a button that opens the patch editor of a single object.
class CAviUvPatchButton : public CAviProperty
{
    Q_OBJECT

public:
    void Release() override;
    void PaintForeground(QPainter*) override {}
    void BuildWidgets(int nDepth, bool bRefresh) override;

    // The pop-up the last press opened; null once it closed.
    CUvPatchDialog* GetDialog() const;

public slots:
    void Pressed();

private:
    // One at a time: it frees itself when it closes, and a new press frees an open one first.
    QPointer<CUvPatchDialog> m_pDialog;
};
