#include "nodes/SNodeParameter.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SPropertyTemplate.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace
{
using Record = SPropertyTemplate;


ZelBezierSpline MinCurve()
{
    ZelBezierSpline curve;
    curve.SetPreset(ZelBezierSpline::c_nPresetMin);
    return curve;
}

// The three-way choice of a per-node Boolean: keep the generator's value, force true, force false.
const QStringList& GeneratedTrueFalse()
{
    static const QStringList s_astrNames = {QStringLiteral("Generated"), QStringLiteral("True"),
                                            QStringLiteral("False")};
    return s_astrNames;
}

ZelMultiProperty* AsMultiProperty(ZelProperty* pProperty)
{
    return pProperty != nullptr && pProperty->IsMultiProperty() ? static_cast<ZelMultiProperty*>(pProperty)
                                                                : nullptr;
}

// The cell of the single row that holds the material: after the Geometry column when there is one.
int MaterialColumn(const Record& record)
{
    return record.HasB(Record::kB2GeometryColumn) ? 1 : 0;
}

bool IsAssetId(const SNodeParameter::AssetList& aAssets, std::int32_t nValue)
{
    return std::any_of(aAssets.begin(), aAssets.end(),
                       [nValue](const std::pair<QString, std::int32_t>& asset) { return asset.second == nValue; });
}

void AppendAssets(const SNodeParameter::AssetList& aAssets, QStringList& astrNames, QList<qint32>& anValues)
{
    for (const std::pair<QString, std::int32_t>& asset : aAssets)
    {
        astrNames.append(asset.first);
        anValues.append(asset.second);
    }
}

// Sets the choices, then resets a current value that names nothing the list or the library knows.
void ApplyChoices(ZelProperty* pProperty, const QStringList& astrNames, const QList<qint32>& anValues,
                  const SNodeParameter::AssetList& aAssets, bool bKeepMinusTwo, std::int32_t nFallback)
{
    pProperty->SetEnumeration(astrNames, anValues);
    // The raw word: a read would first pull the value into the new list.
    const std::int32_t nCurrent = pProperty->GetValue().GetInt();
    const bool bKeep = IsAssetId(aAssets, nCurrent) || anValues.contains(nCurrent) || (bKeepMinusTwo && nCurrent == -2);
    if (!bKeep)
        pProperty->SetInt(nFallback);
}

// The material may be inherited when the node's type says so; a generator asks its template node.
bool OwnerInheritsMaterial(ZelProperty* pProperty)
{
    ZelPropertyContainer* pContainer = pProperty->GetContainer();
    if (const CNode* pNode = dynamic_cast<const CNode*>(pContainer))
        return pNode->InheritsMaterial();
    if (const CGenerator* pGenerator = dynamic_cast<const CGenerator*>(pContainer))
        return pGenerator->GetTemplateNode() != nullptr && pGenerator->GetTemplateNode()->InheritsMaterial();
    return false;
}
} // namespace

// ---- The node's own property ----

ZelProperty* SNodeParameter::CreateNodeProperty(const SPropertyTemplate& record, CNode* pNode)
{
    if (pNode == nullptr)
        return nullptr;

    ZelProperty* pProperty = nullptr;
    if (record.HasA(Record::kA0ProfileCurve))
    {
        CSplineProperty* pSpline = CreateSplineProperty(pNode, record.m_strKey);
        if (pSpline != nullptr)
        {
            pSpline->SetOption(CSplineProperty::kHasValue, record.HasA(Record::kA5ValueRow));
            pSpline->ValueChanged();
        }
        pProperty = pSpline;
    }
    else if (record.m_nType == PT_BOOLEAN)
    {
        if (record.HasD(Record::kD3PlainBoolean))
        {
            pProperty = pNode->CreateProperty(record.m_strKey, PT_BOOLEAN, 0);
        }
        else
        {
            // 0, 1, 2 by position: the codes GetBool reads.
            pProperty = pNode->CreateProperty(record.m_strKey, PT_INTEGER, 0);
            if (pProperty != nullptr)
                pProperty->SetEnumeration(GeneratedTrueFalse(), QList<qint32>());
        }
    }
    else if (record.HasB(Record::kB1Multi))
    {
        QStringList astrPatterns;
        if (record.HasB(Record::kB2GeometryColumn))
            astrPatterns.append(QStringLiteral(":%d:Geometry"));
        astrPatterns.append(QStringLiteral(":%d:Material"));
        if (record.HasE(Record::kE2MeshColumn))
            astrPatterns.append(QStringLiteral(":%d:Mesh"));
        QList<int> anTypes;
        for (qsizetype i = 0; i < astrPatterns.size(); ++i)
            anTypes.append(PT_INTEGER);
        ZelMultiProperty* pMulti = pNode->CreateMultiProperty(record.m_strKey, astrPatterns, anTypes, 0);
        if (pMulti != nullptr)
        {
            pMulti->SetRowCount(1);
            pMulti->SetMaximumRowCount(1);
            pMulti->SetAllowsUserRowEdits(false);
        }
        pProperty = pMulti;
    }
    else
    {
        pProperty = pNode->CreateProperty(record.m_strKey, record.m_nType, 0);
        if (pProperty != nullptr && record.m_nType == PT_INTEGER && !record.m_astrEnumNames.isEmpty())
        {
            if (record.HasB(Record::kB6NoGeneratedEntry))
            {
                pProperty->SetEnumeration(record.m_astrEnumNames, record.m_anEnumValues);
            }
            else
            {
                // "Generated" stands for an unedited parameter in both encodings of GetEnum.
                QStringList astrNames = record.m_astrEnumNames;
                astrNames.prepend(QStringLiteral("Generated"));
                QList<qint32> anValues = record.m_anEnumValues;
                if (!anValues.isEmpty())
                    anValues.prepend(-1);
                pProperty->SetEnumeration(astrNames, anValues);
            }
        }
    }

    if (pProperty == nullptr)
        return nullptr;
    pProperty->SetBinding(this, record.m_nType);
    pProperty->SetEditorName(record.m_strEditorName);
    return pProperty;
}

void SNodeParameter::LoadNodeProperty(const SPropertyTemplate& record, ZelProperty* pProperty,
                                      const std::vector<SNodeEdit>& aEdits, bool bUseValue,
                                      std::int32_t nValue) const
{
    if (pProperty == nullptr)
        return;
    const SNodeEdit* pEdit = FindEdit(aEdits);

    if (record.HasB(Record::kB1Multi))
    {
        ZelMultiProperty* pMulti = AsMultiProperty(pProperty);
        if (pMulti == nullptr)
            return;
        if (ZelProperty* pMaterial = pMulti->GetChild(0, MaterialColumn(record)))
            pMaterial->SetInt(pEdit != nullptr ? pEdit->m_value.GetInt() : 0);
        const std::int32_t nCell = bUseValue ? nValue : 0;
        if (record.HasB(Record::kB2GeometryColumn))
        {
            if (ZelProperty* pGeometry = pMulti->GetChild(0, 0))
                pGeometry->SetInt(nCell);
        }
        else if (record.HasE(Record::kE2MeshColumn))
        {
            if (ZelProperty* pMesh = pMulti->GetChild(0, 1))
                pMesh->SetInt(nCell);
        }
        return;
    }

    if (record.HasA(Record::kA0ProfileCurve))
    {
        if (!pProperty->IsSplineProperty())
            return;
        CSplineProperty* pSpline = static_cast<CSplineProperty*>(pProperty);
        pSpline->SetOption(CSplineProperty::kHasValue, false);
        pSpline->SetOption(CSplineProperty::kVarianceInUse, false);
        if (record.m_nType == PT_INTEGER)
            pSpline->SetOption(CSplineProperty::kWholeNumber, true);
        pSpline->ValueChanged();
        if (pEdit == nullptr)
        {
            pSpline->SetValue(0.0f);
            pSpline->SetProfileCurve(MinCurve());
        }
        else
        {
            const bool bWhole = pSpline->HasOption(CSplineProperty::kWholeNumber);
            pSpline->SetValue(bWhole ? float(pEdit->m_value.GetInt()) : pEdit->m_value.GetFloat());
            pSpline->SetProfileCurve(pEdit->m_pCurve ? *pEdit->m_pCurve : MinCurve());
        }
        pSpline->SetOption(CSplineProperty::kParentCurvesInUse, false);
        pSpline->ValueChanged();
        pSpline->SetOption(CSplineProperty::kProfileCurveInUse, true);
        pSpline->ValueChanged();
        pSpline->SetOption(CSplineProperty::kEditorOption4, record.HasA(Record::kA2Distribution));
        pSpline->ValueChanged();
        pSpline->SetOption(CSplineProperty::kEditorOption12, record.HasA(Record::kA3SecondEditorColor));
        pSpline->ValueChanged();
        return;
    }

    switch (record.m_nType)
    {
    case PT_BOOLEAN:
        if (!pProperty->IsActionProperty())
        {
            const std::int32_t nCode = pEdit != nullptr ? pEdit->m_value.GetInt() : 0;
            // A plain Boolean shows what GetBool gives for the code; the three-way choice the code.
            if (pProperty->GetType() == PT_BOOLEAN)
                pProperty->SetBool(nCode == 1);
            else
                pProperty->SetInt(nCode);
        }
        break;
    case PT_REAL:
        pProperty->SetReal(pEdit != nullptr ? pEdit->m_value.GetFloat() : 0.0f);
        break;
    case PT_INTEGER:
        if (pEdit != nullptr)
            pProperty->SetInt(pEdit->m_value.GetInt());
        else
            pProperty->SetInt(pProperty->HasEnumValues() ? -1 : 0);
        break;
    default:
        break;
    }
}

void SNodeParameter::LoadFromProperty(const SPropertyTemplate& record, ZelProperty* pProperty)
{
    m_nEditIndex = -1;
    if (pProperty == nullptr)
        return;

    if (record.HasB(Record::kB5DisplacementList))
    {
        pProperty->SetInt(-1);
        return;
    }
    if (record.HasB(Record::kB0MultiRowReset))
    {
        ZelMultiProperty* pMulti = AsMultiProperty(pProperty);
        if (pMulti == nullptr)
            return;
        if (ZelProperty* pCell = pMulti->GetChild(0, MaterialColumn(record)))
            pCell->SetInt(0);
        if (record.HasB(Record::kB2GeometryColumn))
        {
            if (ZelProperty* pGeometry = pMulti->GetChild(0, 0))
                pGeometry->SetInt(0);
        }
        return;
    }
    if (pProperty->IsSplineProperty())
    {
        CSplineProperty* pSpline = static_cast<CSplineProperty*>(pProperty);
        pSpline->SetValue(0.0f);
        pSpline->SetProfileCurve(MinCurve());
        return;
    }
    if (!pProperty->IsActionProperty())
        pProperty->SetValue(ZelPropertyValue());
}

// ---- Choice lists ----

void SNodeParameter::FillMeshChoices(const AssetList& aAssets, ZelProperty* pProperty,
                                     const SPropertyTemplate& record)
{
    ZelMultiProperty* pMulti = AsMultiProperty(pProperty);
    ZelProperty* pCell = pMulti != nullptr ? pMulti->GetChild(0, 1) : nullptr;
    if (pCell == nullptr)
        return;
    QStringList astrNames = {QStringLiteral("Generated")};
    QList<qint32> anValues = {0};
    if (record.HasB(Record::kB4SimpleLeaf))
    {
        astrNames.append(QStringLiteral("Simple leaf"));
        anValues.append(-3);
    }
    AppendAssets(aAssets, astrNames, anValues);
    ApplyChoices(pCell, astrNames, anValues, aAssets, true, 0);
}

void SNodeParameter::FillMaterialChoices(const AssetList& aAssets, ZelProperty* pProperty,
                                         const SPropertyTemplate& record)
{
    if (pProperty == nullptr)
        return;
    ZelProperty* pCell = pProperty;
    if (ZelMultiProperty* pMulti = AsMultiProperty(pProperty))
        pCell = pMulti->GetChild(0, MaterialColumn(record));
    if (pCell == nullptr)
        return;
    QStringList astrNames = {QString()};
    QList<qint32> anValues = {0};
    if (OwnerInheritsMaterial(pProperty))
    {
        astrNames.append(QStringLiteral("Inherit"));
        anValues.append(-1);
    }
    AppendAssets(aAssets, astrNames, anValues);
    ApplyChoices(pCell, astrNames, anValues, aAssets, false, 0);
}

void SNodeParameter::FillGeometryChoices(const AssetList& aAssets, ZelProperty* pProperty,
                                         const SPropertyTemplate& record)
{
    ZelMultiProperty* pMulti = AsMultiProperty(pProperty);
    ZelProperty* pCell = pMulti != nullptr ? pMulti->GetChild(0, 0) : nullptr;
    if (pCell == nullptr)
        return;
    QStringList astrNames = {QStringLiteral("Generated"),
                             record.HasB(Record::kB3CardsFirst) ? QStringLiteral("Cards") : QStringLiteral("None")};
    QList<qint32> anValues = {0, -1};
    if (record.HasD(Record::kD4Inherit))
    {
        astrNames.append(QStringLiteral("Inherit"));
        anValues.append(-2);
    }
    if (record.HasB(Record::kB4SimpleLeaf))
    {
        astrNames.append(QStringLiteral("Simple leaf"));
        anValues.append(-3);
    }
    AppendAssets(aAssets, astrNames, anValues);
    ApplyChoices(pCell, astrNames, anValues, aAssets, true, 0);
}

void SNodeParameter::FillRoughnessChoices(const AssetList& aAssets, ZelProperty* pProperty,
                                          const SPropertyTemplate& /*record*/)
{
    if (pProperty == nullptr)
        return;
    QStringList astrNames = {QStringLiteral("Generated"), QStringLiteral("Noise"), QStringLiteral("Use material")};
    QList<qint32> anValues = {-1, -2, -3};
    AppendAssets(aAssets, astrNames, anValues);
    pProperty->SetEnumeration(astrNames, anValues);
    const std::int32_t nCurrent = pProperty->GetValue().GetInt();
    if (nCurrent >= 0 && !IsAssetId(aAssets, nCurrent))
        pProperty->SetInt(-1);
}
