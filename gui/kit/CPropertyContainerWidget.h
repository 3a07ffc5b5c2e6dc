/*
 * Declares a titled widget around a single toolbox, which callers reach through GetToolbox.
 */
#pragma once

#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class CScrollableToolbox;
class ZelPropertyContainer;

// A plain box holding one property sheet that fills it, titled "Properties".
class CPropertyContainerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CPropertyContainerWidget(QWidget* pParent = nullptr);
    ~CPropertyContainerWidget() override;

    CScrollableToolbox* GetToolbox() const { return m_pToolbox; }
    const QString& GetTitle() const { return m_strTitle; }

private:
    // Owned as a Qt child of this widget, so callers of GetToolbox must not keep the pointer
    // longer than the widget lives.
    CScrollableToolbox* m_pToolbox = nullptr;
    std::vector<ZelPropertyContainer*> m_apContainers;
    QString m_strTitle;
    std::map<QString, void*> m_mapEntries;
    QString m_strSecondText;
};
