/*
 * Shows a property as text and, unless the row is read-only, writes edits back to every selected
 * object. BuildWidgets picks a label or a line edit, plus a browse button for files and folders,
 * and fills them on a refresh. Typed text arrives through TextChanged and a picked path through
 * Browse; both end in ApplyText, which drops unchanged text and otherwise takes an undo snapshot
 * before each write.
 */
#include "gui/kit/CAviString.h"

#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CWidgetKitHost.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

bool IsTextType(int nType)
{
    return nType == PT_STRING || nType == PT_FILENAME || nType == PT_FOLDER;
}

} // namespace

void CAviString::Release()
{
    // Slots are silenced before the widget pointers go. Read-only falls back to false, so it has
    // to be set again before the row is next built.
    m_bWidgetsNotLive = true;
    m_pPrimaryWidget = nullptr;
    m_pBrowse = nullptr;
    m_bReadOnly = false;
    CAviProperty::Release();
}

QString CAviString::ValueText(ZelProperty* pProperty)
{
    // The spline test comes first, so a spline property of any type is read as a real. Six
    // significant digits turn 0.1234567 into 0.123457.
    if (pProperty->IsSplineProperty() || pProperty->GetType() == PT_REAL)
        return QString::number(pProperty->GetReal(), 'g', 6);
    if (pProperty->GetType() == PT_INTEGER)
        return pProperty->GetEnumName();
    if (pProperty->GetType() == PT_BOOLEAN)
        return pProperty->GetBool() ? QStringLiteral("On") : QStringLiteral("Off");
    return pProperty->GetString();
}

void CAviString::BuildWidgets(int nDepth, bool bRefresh)
{
    if (!BeginBuild(nDepth, bRefresh, m_pBrowse))
        return;
    ZelProperty* pProperty = GetProperty();
    const int nType = pProperty->GetType();
    if (m_pPrimaryWidget == nullptr)
    {
        // The flag is read only when the widget is created; changing it later has no effect on the
        // widget until the row is released and built again.
        if (m_bReadOnly)
        {
            m_pPrimaryWidget = m_pToolbox->GetWidget<QLabel>(QString());
        }
        else
        {
            auto* pEdit = m_pToolbox->GetWidget<QLineEdit>(QString());
            connect(pEdit, &QLineEdit::editingFinished, this, &CAviString::TextChanged);
            m_pPrimaryWidget = pEdit;
        }
        m_pPrimaryWidget->show();
        if (!m_bReadOnly && (nType == PT_FILENAME || nType == PT_FOLDER))
        {
            m_pBrowse = m_pToolbox->GetWidget<QPushButton>(QString());
            m_pBrowse->setText(QStringLiteral("..."));
            m_pBrowse->show();
            connect(m_pBrowse, &QPushButton::clicked, this, &CAviString::Browse);
        }
        bRefresh = true;
    }
    // Room is kept free at the right end of the row, whether or not there is a browse button.
    QRect area = ValueArea(5).adjusted(0, 0, -(CScrollableToolbox::Scaled(20) + 4), 0);
    if (m_pBrowse != nullptr)
    {
        QRect browse = area;
        // QRect's right edge is inclusive, so subtracting 19 makes the button 20 pixels wide. The
        // edit ends 22 pixels short of the same edge, which leaves a gap of two pixels.
        browse.setLeft(browse.right() - 19);
        m_pBrowse->setGeometry(browse);
        m_pBrowse->setEnabled(pProperty->IsEnabled());
        m_pBrowse->lower();
        area.setRight(area.right() - 22);
    }
    m_pPrimaryWidget->setGeometry(area);
    m_pPrimaryWidget->setEnabled(pProperty->IsEnabled());
    m_pPrimaryWidget->lower();
    if (bRefresh)
    {
        const QString strText = IsTextType(nType) ? pProperty->GetString() : ValueText(pProperty);
        if (auto* pEdit = qobject_cast<QLineEdit*>(m_pPrimaryWidget))
            pEdit->setText(strText);
        else
            static_cast<QLabel*>(m_pPrimaryWidget)->setText(strText);
        m_pPrimaryWidget->setToolTip(strText);
    }
    EndBuild();
}

void CAviString::TextChanged()
{
    // The cast yields null for a read-only label. Qt can signal the end of editing on Return and
    // again on loss of focus; the second finds the text unchanged in ApplyText.
    auto* pEdit = qobject_cast<QLineEdit*>(m_pPrimaryWidget);
    if (m_bWidgetsNotLive || pEdit == nullptr)
        return;
    ApplyText(pEdit->text());
}

void CAviString::ApplyText(const QString& strText)
{
    // Leaving the field without a change records nothing.
    bool bChanged = false;
    for (ZelProperty* pProperty : m_apProperties)
        bChanged = bChanged || pProperty->GetString() != strText;
    if (!bChanged)
        return;
    const QString strStored = QString::fromUtf8(strText.toUtf8());
    // One differing property is enough to write all of them, including those that already hold the
    // text.
    for (ZelProperty* pProperty : m_apProperties)
    {
        RecordUndo(pProperty);
        pProperty->SetString(strStored);
        pProperty->Update();
    }
}

// Folders use Qt's own dialog and files the host's. Without a host the path stays empty, which
// ends like a cancelled dialog: nothing is written.
void CAviString::Browse()
{
    if (m_bWidgetsNotLive || m_apProperties.empty())
        return;
    ZelProperty* pProperty = GetProperty();
    QString strPath;
    if (pProperty->GetType() == PT_FOLDER)
    {
        strPath = QFileDialog::getExistingDirectory(m_pToolbox, QString(), pProperty->GetString(),
                                                    QFileDialog::ShowDirsOnly);
    }
    else if (CWidgetKitHost* pHost = CWidgetKitHost::Get())
    {
        ZelPropertyContainer* pContainer = pProperty->GetContainer();
        const QString strFilter = pContainer != nullptr ? pContainer->GetFileFilter(pProperty) : QString();
        strPath = pHost->GetOpenFileName(m_pToolbox, QString(), strFilter, pProperty->GetString());
    }
    if (!strPath.isEmpty())
    {
        strPath.replace(u'\\', u'/');
        // The dialog runs an event loop in which the row could be released, so the widgets are
        // tested again. setText does not emit editingFinished, hence the direct call to ApplyText
        // below.
        if (auto* pEdit = qobject_cast<QLineEdit*>(m_pPrimaryWidget))
        {
            pEdit->setText(strPath);
            pEdit->setToolTip(strPath);
        }
        ApplyText(strPath);
    }
    if (m_pBrowse != nullptr)
        m_pBrowse->setDown(false);
}
