#pragma once

#include "gui/kit/CAviProperty.h"

// The row of a UV patch property: a button that opens the patch editor of a single object.
class CAviUvPatchButton : public CAviProperty
{
    Q_OBJECT

public:
    void Release() override;
    void PaintForeground(QPainter*) override {}
    void BuildWidgets(int nDepth, bool bRefresh) override;

public slots:
    void Pressed();
};
