#pragma once

#include "gui/kit/CScrollableToolboxItem.h"

#include <QRect>

#include <vector>

class QSlider;
class ZelProperty;

// One row of a property sheet and the base of every row kind; a plain one heads a group. It holds
// the same-named property of every selected object, the first leading, so that one edit reaches
// them all.
class CAviProperty : public CScrollableToolboxItem
{
    Q_OBJECT

public:
    CAviProperty();

    void SetProperties(const std::vector<ZelProperty*>& apProperties);
    const std::vector<ZelProperty*>& GetProperties() const { return m_apProperties; }
    ZelProperty* GetProperty() override;
    void Release() override;
    void PaintBackground(QPainter* pPainter, int nDepth) override;
    void PaintForeground(QPainter* pPainter) override;
    void BuildWidgets(int nDepth, bool bRefresh) override;
    void CopyTo(std::vector<SCopiedProperty>& aRecords) override;
    // The first property's enabled flag, or with children any enabled row below.
    virtual bool IsEnabled(bool bWithChildren);

    // Set by a repeatable group on each of its elements: a delete button and a darker background.
    void SetMultiPropertyElement(bool bElement) { m_bMultiPropertyElement = bElement; }
    bool IsMultiPropertyElement() const { return m_bMultiPropertyElement; }

    // A clipboard record of the property, named by its editor name.
    static void CaptureRecord(ZelProperty* pProperty, std::vector<SCopiedProperty>& aRecords);
    // The slider helpers of the number and curve rows.
    static bool HasFiniteRange(ZelProperty* pProperty);
    static float SliderToValue(ZelProperty* pProperty, QSlider* pSlider);
    static void ValueToSlider(ZelProperty* pProperty, QSlider* pSlider);

public slots:
    void PressedMultipropDelete();

protected:
    // The first steps every row kind builds with: false when the row is out of view (its widgets
    // hidden and a refresh owed) or builds as the base; otherwise the widgets are not live until
    // EndBuild and bRefresh includes any refresh owed.
    bool BeginBuild(int nDepth, bool& bRefresh, QWidget* pSecondWidget = nullptr);
    void EndBuild() { m_bWidgetsNotLive = false; }
    // Hides the widgets out of view, owing a refresh; shows them in view and takes the refresh owed.
    bool ShowWidgetsInView(bool bInView, bool& bRefresh, QWidget* pSecondWidget);
    // A group title in the size and weight of its depth, with the painter's pen.
    void PaintTitle(QPainter* pPainter, int nDepth);
    // The value column of the row, nLeftGap pixels right of the label column.
    QRect ValueArea(int nLeftGap) const;
    // An undo snapshot of the property's object, immediately before it is set.
    static void RecordUndo(ZelProperty* pProperty);

    std::vector<ZelProperty*> m_apProperties;
    bool m_bMultiPropertyElement = false;
    // Set while the widgets are built and from Release on: slots ignore their own widget updates.
    bool m_bWidgetsNotLive = true;
};
