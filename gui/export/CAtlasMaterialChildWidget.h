#pragma once

#include <QWidget>

class CClickSlider;
class QCheckBox;
class QGroupBox;

// One material's row of the atlas maker: included or not (the checkable box), its weight on the
// atlas, full height, and what the export makes of it.
class CAtlasMaterialChildWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CAtlasMaterialChildWidget(QWidget* pParent = nullptr);

    // The box's style sheet, empty for none; the rows keep clear of the title either way.
    void SetBoxStyleSheet(const QString& strStyle);

    QGroupBox* m_pBox = nullptr;
    CClickSlider* m_pWeight = nullptr;
    QCheckBox* m_pFullHeight = nullptr;
    QCheckBox* m_pUpdateCutouts = nullptr;
    QCheckBox* m_pUVArea = nullptr;

protected:
    // Scrolling the list never changes a weight.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
};
