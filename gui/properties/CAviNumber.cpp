/*
 * Shows one number of the selected objects in the property panel and writes edits back to all of
 * them. A build creates the widgets once, places them each time and fills them from the first
 * property when a refresh is due. User signals then arrive in the slots, which store the value in
 * each property and ask for a redraw and a refresh of the row. The shared flag m_bWidgetsNotLive
 * makes those slots return at once, so that values set by the code itself are not taken for edits.
 */
#include "gui/properties/CAviNumber.h"

#include "assets/CAssets.h"
#include "framework/CArborvaneBaseObject.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CThumbWheel.h"
#include "gui/kit/CWidgetKitHost.h"
#include "gui/properties/NumberRowEdits.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"

#include <QEvent>
#include <QPushButton>

#include <cfloat>
#include <cmath>

namespace
{

// Item data that marks the two import entries of a list. ComboChange also checks the property's
// name before it starts an import, so a list without such an entry may use -100 or -200 as an
// ordinary value.
constexpr int knImportMaterial = -100;
constexpr int knImportMesh = -200;
constexpr int knMaskKind = 4;

bool HasImportMaterialEntry(const QString& strKey)
{
    return strKey.contains(QStringLiteral(":Material"));
}

// Mesh lists keep their mesh in a row's ":%d:Geometry" cell; a key with a "Geometry" level inside
// it ("Band Region:Geometry:UV style") chooses no mesh.
bool HasImportMeshEntry(const QString& strKey)
{
    return strKey.endsWith(QStringLiteral(":Geometry")) && !strKey.contains(QStringLiteral("Generation:")) &&
           !strKey.contains(QStringLiteral("Kill action"));
}

// A property whose container is not a CArborvaneBaseObject gives a null cast and so counts as no
// seed.
bool IsSeedOf(ZelProperty* pProperty)
{
    auto* pObject = dynamic_cast<CArborvaneBaseObject*>(pProperty->GetContainer());
    return pObject != nullptr && pObject->IsRandomSeedProperty(pProperty);
}

} // namespace

// Forgets the two buttons without deleting them, as they were taken from the toolbox, and leaves
// the other widgets to the base class.
void CAviNumber::Release()
{
    m_pRandomize = nullptr;
    m_pMaskLabel = nullptr;
    CAviValueRow::Release();
}

// A null primary widget means that the row has none yet: they are created and then filled even if
// no refresh was asked for. Later builds place them again, but read the property only when
// bRefresh is set.
void CAviNumber::BuildWidgets(int nDepth, bool bRefresh)
{
    // The slider or wheel is shown again by the layout, where it fits.
    if (!IsHeaderVisible())
    {
        if (m_pSlider != nullptr)
            m_pSlider->hide();
        if (m_pThumbWheel != nullptr)
            m_pThumbWheel->hide();
    }
    // A row has a dice button or a mask label, never both.
    QWidget* pSecond = m_pRandomize != nullptr ? static_cast<QWidget*>(m_pRandomize) : m_pMaskLabel;
    if (!BeginBuild(nDepth, bRefresh, pSecond))
        return;
    if (m_pPrimaryWidget == nullptr)
    {
        CreateWidgets();
        bRefresh = true;
    }
    PlaceWidgets();
    if (bRefresh)
        FillWidgets();
    EndBuild();
}

void CAviNumber::CreateWidgets()
{
    ZelProperty* pProperty = GetProperty();
    if (pProperty->HasEnumNames())
    {
        auto* pCombo = m_pToolbox->GetWidget<CNoWheelComboBox>(QString());
        // The signal is connected before the list has any entries, so filling it also reaches
        // ComboChange; the m_bWidgetsNotLive test there is what keeps a fill from becoming an
        // edit.
        connect(pCombo, &QComboBox::currentIndexChanged, this, &CAviNumber::ComboChange);
        if (pProperty->GetName().contains(QStringLiteral("Masks:")))
        {
            m_pMaskLabel = m_pToolbox->GetWidget<QPushButton>(QStringLiteral("MaskLabel"));
            m_pMaskLabel->setText(QString());
            m_pMaskLabel->show();
            m_pMaskLabel->setCursor(Qt::PointingHandCursor);
            m_pMaskLabel->setFlat(true);
            m_pMaskLabel->setToolTip(m_strName);
            connect(m_pMaskLabel, &QPushButton::clicked, this, &CAviNumber::NameClick);
        }
        m_pPrimaryWidget = pCombo;
    }
    else
    {
        // TakeSpinBox has to leave its box in m_pPrimaryWidget, which is shown at the end of this
        // method and cast back to CDoubleSpinBox by the slots.
        TakeSpinBox(pProperty->GetType() == PT_INTEGER);
        if (IsSeedOf(pProperty))
        {
            m_pRandomize = m_pToolbox->GetWidget<QPushButton>(QStringLiteral("RandomizeButton"));
            m_pRandomize->setIcon(CSVGIconEngine::Icon(QStringLiteral("dice-five")));
            m_pRandomize->show();
            connect(m_pRandomize, &QPushButton::clicked, this, &CAviNumber::Randomize);
        }
        else
        {
            // Only a range with finite ends can be mapped onto a slider; other numbers get the
            // wheel, which moves by relative steps.
            TakeSliderOrWheel(HasFiniteRange(pProperty));
        }
    }
    m_pPrimaryWidget->show();
}

void CAviNumber::PlaceWidgets()
{
    const bool bEnabled = GetProperty()->IsEnabled();
    const QRect area = ValueArea(5);
    const SNumberRowLayout layout = PlaceValueWidgets(area, bEnabled);
    if (m_pMaskLabel != nullptr)
    {
        QRect label = m_header;
        label.setRight(m_pToolbox->GetLabelColumn() + 3);
        m_pMaskLabel->setGeometry(label);
    }
    if (m_pRandomize != nullptr)
    {
        QRect dice = area;
        // The dice stands in the tail that PlaceValueWidgets kept free at the right end. QRect's
        // right edge is inclusive: if Scaled(24) is 24, the button runs from left to left + 22 and
        // is 23 pixels wide.
        dice.setLeft(area.right() - layout.m_nTail);
        dice.setRight(dice.left() + CScrollableToolbox::Scaled(24) - 2);
        m_pRandomize->setGeometry(dice);
        m_pRandomize->setEnabled(bEnabled);
        m_pRandomize->lower();
    }
}

// Rebuilds the list from the property and selects the entry that holds its value. If no entry
// matches, the first one is selected; if several do, the last of them.
void CAviNumber::FillEnumeration()
{
    ZelProperty* pProperty = GetProperty();
    auto* pCombo = static_cast<QComboBox*>(m_pPrimaryWidget);
    QStringList astrNames;
    QList<qint32> anValues;
    pProperty->GetEnumeration(astrNames, anValues);
    const qint32 nValue = pProperty->GetInt();
    pCombo->clear();
    int nCurrent = 0;
    for (int j = 0; j < astrNames.size(); ++j)
    {
        if (astrNames[j] == QStringLiteral("-"))
        {
            // A separator takes up an index of the combo box as well, so the name's index j stays
            // equal to the item's index and can serve as nCurrent.
            pCombo->insertSeparator(pCombo->count());
            continue;
        }
        QString strText = astrNames[j];
        // Leading underscores are not shown: "__Oak" is listed as "Oak". The stored value comes
        // from the entry, so the text may change freely.
        while (strText.startsWith(u'_'))
            strText.remove(0, 1);
        // A name without a value of its own stands for its position: with 3 names and 2 values,
        // the third entry stores 2.
        const qint32 nEntry = j < anValues.size() ? anValues[j] : j;
        pCombo->addItem(strText, nEntry);
        if (nEntry == nValue)
            nCurrent = j;
    }
    const QString strKey = pProperty->GetName();
    // The import entry goes in after the names, so it does not shift the index found above. A name
    // that passes both tests gets the material entry alone.
    if (HasImportMaterialEntry(strKey))
        pCombo->addItem(QStringLiteral("----Import new material----"), knImportMaterial);
    else if (HasImportMeshEntry(strKey))
        pCombo->addItem(QStringLiteral("----Import new mesh----"), knImportMesh);
    pCombo->setCurrentIndex(nCurrent);
    const bool bNode = dynamic_cast<CNode*>(pProperty->GetContainer()) != nullptr;
    pCombo->setStyleSheet(RowHighlightStyle(bNode && nCurrent != 0, 124, 117, 88, QStringLiteral("CDoubleSpinBox")));
}

void CAviNumber::FillWidgets()
{
    ZelProperty* pProperty = GetProperty();
    if (pProperty->HasEnumNames())
    {
        FillEnumeration();
        return;
    }
    auto* pSpin = qobject_cast<CDoubleSpinBox*>(m_pPrimaryWidget);
    if (pSpin == nullptr)
        return;
    const bool bNode = dynamic_cast<CNode*>(pProperty->GetContainer()) != nullptr;
    bool bHighlight = false;
    if (pProperty->GetType() == PT_INTEGER)
    {
        const qint32 nValue = pProperty->GetInt();
        pSpin->setValue(double(nValue));
        bHighlight = bNode && nValue != 0;
    }
    else
    {
        const double dValue = pProperty->GetReal();
        pSpin->setValue(dValue);
        // The comparison is made in float, so a double too small for a float, such as 1e-50,
        // counts as zero and is not highlighted.
        bHighlight = bNode && float(dValue) != 0.0f;
    }
    if (m_pSlider != nullptr)
        ValueToSlider(pProperty, m_pSlider);
    pSpin->setStyleSheet(RowHighlightStyle(bHighlight, 124, 117, 88, QStringLiteral("CDoubleSpinBox")));
}

void CAviNumber::CycleEnumValue()
{
    auto* pCombo = qobject_cast<QComboBox*>(m_pPrimaryWidget);
    if (pCombo == nullptr || !GetProperty()->HasEnumNames() || pCombo->count() == 0)
        return;
    int nNext = pCombo->currentIndex();
    // Separators carry no value: the cycle steps over them.
    for (int i = 0; i < pCombo->count(); ++i)
    {
        // With the items A, separator, B the cycle goes from 0 past 1 to 2, and from 2 back to 0.
        // The loop is bounded by the item count, so it ends even when no item carries a value.
        nNext = (nNext + 1) % pCombo->count();
        if (pCombo->itemData(nNext).isValid())
            break;
    }
    // Changing the index raises currentIndexChanged, and ComboChange then stores the value; if the
    // cycle came back to the same item, there is no signal and no edit.
    pCombo->setCurrentIndex(nNext);
}

// Writes the typed number to each property that would really change, then shows what the first one
// stored. The first property's type decides whether all of them are written as integers or as
// reals.
void CAviNumber::EditingFinished()
{
    auto* pSpin = qobject_cast<CDoubleSpinBox*>(m_pPrimaryWidget);
    if (m_bWidgetsNotLive || pSpin == nullptr)
        return;
    const double dTyped = pSpin->value();
    ZelProperty* pFirst = GetProperty();
    const bool bInteger = pFirst->GetType() == PT_INTEGER;
    bool bChanged = false;
    for (ZelProperty* pProperty : m_apProperties)
    {
        // The stored value after the property's own clamp: only a real change records a step.
        float fMinimum = 0.0f;
        float fMaximum = 0.0f;
        const int nClamp = pProperty->GetClamp(fMinimum, fMaximum);
        // Integers lose their fraction toward zero: 7.9 becomes 7 and -2.7 becomes -2. With a
        // maximum of 10 and 10 already stored, a typed 12 gives the target 10, so nothing is
        // written and no undo step is made.
        double dTarget = bInteger ? std::trunc(dTyped) : dTyped;
        if ((nClamp & ZelProperty::kHasMinimum) != 0 && dTarget < double(fMinimum))
            dTarget = double(fMinimum);
        if ((nClamp & ZelProperty::kHasMaximum) != 0 && dTarget > double(fMaximum))
            dTarget = double(fMaximum);
        const bool bDiffers = bInteger ? pProperty->GetInt() != qint32(dTarget)
                                       : float(pProperty->GetReal()) != float(dTarget);
        if (!bDiffers)
            continue;
        bChanged = true;
        // The step has to be recorded before the setter runs, while the property still holds its
        // old value. During spinning this slot records none.
        if (!m_bSpinning)
            RecordRowUndo({pProperty}, QStringLiteral("property change"));
        if (bInteger)
            pProperty->SetInt(qint32(std::trunc(dTyped)));
        else
            pProperty->SetReal(dTyped);
        pProperty->GetReal();
    }
    CancelActiveCompute();
    // The box and the slider are set by code from here on, so the slots have to ignore their
    // signals. The box may well change: after 7.9 was typed into an integer row it goes back to 7.
    m_bWidgetsNotLive = true;
    const double dStored = bInteger ? double(pFirst->GetInt()) : pFirst->GetReal();
    if (dStored != pSpin->value())
        pSpin->setValue(dStored);
    if (m_pSlider != nullptr)
        ValueToSlider(pFirst, m_pSlider);
    m_bWidgetsNotLive = false;
    if (bChanged)
    {
        RequestRowRedraw();
        RequestRowRefresh(false, false);
    }
}

int CAviNumber::ImportAsset(bool bMaterial)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeModel* pModel = pApp != nullptr ? pApp->GetActiveTreeModel(true) : nullptr;
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (pModel == nullptr || pModel->GetAssets() == nullptr || pHost == nullptr)
        return 0;
    CAssets::SNameList aBefore;
    CAssets::SNameList aAfter;
    CAssets* pAssets = pModel->GetAssets();
    if (bMaterial)
    {
        pAssets->GetMaterialNames(aBefore);
        pHost->ImportMaterialAsset();
        pAssets->GetMaterialNames(aAfter);
    }
    else
    {
        pAssets->GetMeshNames(aBefore);
        pHost->ImportMeshAsset();
        pAssets->GetMeshNames(aAfter);
    }
    if (aAfter.size() <= aBefore.size())
        return 0;
    // The lists before and after the import are compared by length, which relies on new assets
    // being appended. With 5 names before and 7 after, index 5 is the first new one, and its id is
    // returned.
    return aAfter[aBefore.size()].second;
}

void CAviNumber::ComboChange(int nIndex)
{
    auto* pCombo = qobject_cast<QComboBox*>(m_pPrimaryWidget);
    if (m_bWidgetsNotLive || pCombo == nullptr || nIndex < 0)
        return;
    ZelProperty* pFirst = GetProperty();
    int nData = pCombo->itemData(nIndex).toInt();
    // Both the item's data and the property's name must point to an import; a plain value equal to
    // one of the constants is stored like any other.
    const bool bImport = (nData == knImportMaterial && HasImportMaterialEntry(pFirst->GetName())) ||
                         (nData == knImportMesh && HasImportMeshEntry(pFirst->GetName()));
    if (bImport)
    {
        ZelSysApp* pApp = ZelSysApp::Get();
        if (pApp == nullptr || pApp->GetActiveTreeModel(true) == nullptr)
            return;
        // The import replaces the marker with the new asset's id, which the loop below then stores
        // as if it had been picked from the list.
        nData = ImportAsset(nData == knImportMaterial);
        if (nData == 0)
        {
            // Cancelled or failed: the list shows the old value again.
            pApp->RequestPropertyBarRefresh(true, true);
            return;
        }
    }
    bool bChanged = false;
    for (ZelProperty* pProperty : m_apProperties)
    {
        // Objects that already hold the value are passed over, so that they get no undo step.
        if (pProperty->GetInt() == nData)
            continue;
        bChanged = true;
        RecordRowUndo({pProperty}, QStringLiteral("property change"));
        pProperty->SetInt(nData);
        pProperty->GetInt();
    }
    if (!bChanged)
        return;
    CancelActiveCompute();
    RequestRowRefresh(false, false);
    RequestRowRedraw();
}

void CAviNumber::Randomize()
{
    if (m_bWidgetsNotLive)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // The seed lies between 0 and 29999. It is drawn once, before the loop, so that all selected
    // objects receive the same one.
    const qint32 nSeed = qint32((pApp != nullptr ? pApp->NextRandomValue() : ZelNextRandomValue()) % 30000u);
    // One undo step covers the whole selection here, unlike the steps per property in
    // EditingFinished.
    RecordRowUndo(m_apProperties, QStringLiteral("randomize"));
    for (ZelProperty* pProperty : m_apProperties)
    {
        pProperty->SetInt(nSeed);
        pProperty->GetInt();
    }
    RequestRowRefresh(false, false);
    RequestRowRedraw();
}

void CAviNumber::NameClick()
{
    if (m_bWidgetsNotLive)
        return;
    const qint32 nMask = GetProperty()->GetInt();
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    // A mask id of 0 names no asset, so there is nothing to show.
    if (nMask != 0 && pHost != nullptr)
        pHost->ShowAssetInPane(knMaskKind, nMask);
}

void CAviNumber::SlotThumbWheelMoved(int nPixels)
{
    auto* pSpin = qobject_cast<CDoubleSpinBox*>(m_pPrimaryWidget);
    if (m_bWidgetsNotLive || pSpin == nullptr || m_pThumbWheel == nullptr)
        return;
    for (ZelProperty* pProperty : m_apProperties)
    {
        // Integers follow the wheel's whole steps, reals its pixels at a hundredth each: 25 pixels
        // add 0.25. Each object moves from its own value, so differences within the selection
        // survive the turn.
        if (pProperty->GetType() == PT_INTEGER)
            pProperty->SetInt(pProperty->GetInt() + m_pThumbWheel->m_nSteps);
        else
            pProperty->SetReal(pProperty->GetReal() + double(nPixels) / 100.0);
        pProperty->GetReal();
    }
    CancelActiveCompute();
    ZelProperty* pFirst = GetProperty();
    // The box takes the first property's value as stored, and the flag keeps this from coming back
    // as a typed edit.
    m_bWidgetsNotLive = true;
    pSpin->setValue(pFirst->GetType() == PT_INTEGER ? double(pFirst->GetInt()) : pFirst->GetReal());
    m_bWidgetsNotLive = false;
    RequestRowRedraw();
    RequestRowRefresh(false, false);
}
