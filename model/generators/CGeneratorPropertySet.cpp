/*
 * Builds a generator's list of properties and decides which of them a document leaves out.
 * CreateProperties makes the mode, the ten algorithms and the shared properties, then calls
 * CreateRecordProperties, which walks the template node's records in the node's own order and puts
 * the seed block at the position the node names. Default values and the algorithms'
 * ConfigureProperties pass come last, when the whole list exists. m_apRecordProperties and
 * m_aPropertyTemplates share the record number as index, and IsPropertyOmittedFromFile uses that
 * to get from a property back to its record. The template node has to be set first, because
 * without it no record or seed property is made.
 */
#include "model/generators/CGenerator.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenAlgAbsoluteNumber.h"
#include "model/generators/CGenAlgAbsoluteSteps.h"
#include "model/generators/CGenAlgBifurcation.h"
#include "model/generators/CGenAlgClassic.h"
#include "model/generators/CGenAlgFlood.h"
#include "model/generators/CGenAlgInterval.h"
#include "model/generators/CGenAlgParent.h"
#include "model/generators/CGenAlgPhyllotaxy.h"
#include "model/generators/CGenAlgProportional.h"
#include "model/generators/CGenAlgProportionalSteps.h"
#include "nodes/CNode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace
{
// Handed to CreateProperty, CreateMultiProperty and CreateListProperty alike; the spline calls
// take no such argument.
constexpr int knSaved = 1;

// Returns null when the container makes no property, so callers that set a value test the result
// first. With an empty editor name SetEditorName is not called at all, which is how
// Generation:Mode and Random Seeds:Style are made.
ZelProperty* CreateNamedProperty(ZelPropertyContainer* pContainer, const QString& strKey, int nType,
                                 const QString& strEditorName = QString())
{
    ZelProperty* pProperty = pContainer->CreateProperty(strKey, nType, knSaved);
    if (pProperty != nullptr && !strEditorName.isEmpty())
        pProperty->SetEditorName(strEditorName);
    return pProperty;
}

// The editor name is required here, and is set without the test for empty that CreateNamedProperty
// makes.
CSplineProperty* CreateNamedSpline(ZelPropertyContainer* pContainer, const QString& strKey,
                                   const QString& strEditorName)
{
    CSplineProperty* pProperty = CreateSplineProperty(pContainer, strKey);
    if (pProperty != nullptr)
        pProperty->SetEditorName(strEditorName);
    return pProperty;
}

// Accepts null, so a fresh result of CreateNamedProperty can be passed straight in. Without
// anValues only the names are given; the click place property passes both lists because its values
// start at -3.
void SetChoices(ZelProperty* pProperty, const QStringList& astrNames, const QList<qint32>& anValues = {})
{
    if (pProperty != nullptr)
        pProperty->SetEnumeration(astrNames, anValues);
}

} // namespace

// Goes over the algorithms twice: CreateProperties while the list is being built,
// ConfigureProperties once the shared, record and seed properties have had their turn. Moving the
// second pass up would run it against a list that is only partly there.
void CGenerator::CreateProperties()
{
    // The mode and the algorithms' own settings come first: documents and the property bar list
    // properties in creation order.
    m_pModeProperty = CreateNamedProperty(this, QStringLiteral("Generation:Mode"), PT_INTEGER);
    // The choices run in the same order as m_apAlgorithms: mode 0, Classic, goes with
    // CGenAlgClassic at index 0, mode 3, Absolute, with CGenAlgAbsoluteNumber, and mode 6,
    // Interval, with CGenAlgInterval. A new mode needs an entry at the same position in both
    // lists.
    SetChoices(m_pModeProperty, {QStringLiteral("Classic"), QStringLiteral("Proportional"),
                                 QStringLiteral("Proportional steps"), QStringLiteral("Absolute"),
                                 QStringLiteral("Absolute steps"), QStringLiteral("Phyllotaxy"),
                                 QStringLiteral("Interval"), QStringLiteral("Bifurcation"), QStringLiteral("Flood"),
                                 QStringLiteral("Parent")});
    m_apAlgorithms = {new CGenAlgClassic(this),         new CGenAlgProportional(this),
                      new CGenAlgProportionalSteps(this), new CGenAlgAbsoluteNumber(this),
                      new CGenAlgAbsoluteSteps(this),   new CGenAlgPhyllotaxy(this),
                      new CGenAlgInterval(this),        new CGenAlgBifurcation(this),
                      new CGenAlgFlood(this),           new CGenAlgParent(this)};
    // Runs in list order, so reordering the list moves the algorithms' properties as well as
    // changing which mode they belong to.
    for (CGenerationAlgorithm* pAlgorithm : m_apAlgorithms)
        pAlgorithm->CreateProperties();
    m_pAnchorsProperty = CreateNamedProperty(this, QStringLiteral("Generation:Anchors"), PT_INTEGER);
    // "All anchors" takes position 0, so positions 1 to 5 equal the number shown, and the default
    // of 0 set further down means all anchors.
    SetChoices(m_pAnchorsProperty, {QStringLiteral("All anchors"), QStringLiteral("1"), QStringLiteral("2"),
                                    QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});

    // From here the key and the path for the editor are separate strings: the key Generation:First
    // is named Generation:Boundaries:First in the editor. Regrouping a property there needs a new
    // editor name only, with the key left as it is.
    m_pFirstProperty = CreateNamedSpline(this, QStringLiteral("Generation:First"),
                                         QStringLiteral("Generation:Boundaries:First"));
    m_pLastProperty = CreateNamedSpline(this, QStringLiteral("Generation:Last"),
                                        QStringLiteral("Generation:Boundaries:Last"));
    m_pClipProperty = CreateNamedSpline(this, QStringLiteral("Generation:Shared:Boundaries:Clip"),
                                        QStringLiteral("Generation:Boundaries:Clip"));
    m_pActiveProperty = CreateNamedSpline(this, QStringLiteral("Generation:Shared:Active"),
                                          QStringLiteral("Generation:Common:Active"));
    m_pPassProperty = CreateNamedProperty(this, QStringLiteral("Generation:Shared:Pass"), PT_INTEGER,
                                          QStringLiteral("Generation:Common:Pass"));
    m_pRotationProperty = CreateNamedSpline(this, QStringLiteral("Generation:Shared:Rotation"),
                                            QStringLiteral("Generation:Common:Rotation"));
    m_pPositionProperty = CreateNamedSpline(this, QStringLiteral("Generation:Shared:Position"),
                                            QStringLiteral("Generation:Common:Position"));
    m_pSinkProperty =
        CreateNamedSpline(this, QStringLiteral("Generation:Sink"), QStringLiteral("Generation:Common:Sink"));
    m_pPruningProperty =
        CreateNamedSpline(this, QStringLiteral("Generation:Pruning"), QStringLiteral("Generation:Common:Pruning"));
    // This key is also the beginning of the count property's key. In the editor the two become
    // siblings, Type and Count, under one Extend parent group.
    m_pExtendParentProperty = CreateNamedProperty(this, QStringLiteral("Generation:Shared:Extend parent"),
                                                  PT_INTEGER, QStringLiteral("Generation:Extend parent:Type"));
    SetChoices(m_pExtendParentProperty,
               {QStringLiteral("None"), QStringLiteral("Any"), QStringLiteral("Split 1"), QStringLiteral("Split 2"),
                QStringLiteral("Skinny"), QStringLiteral("Fat"), QStringLiteral("Breaks only"),
                QStringLiteral("Bottom"), QStringLiteral("No breaks")});
    m_pExtendCountProperty = CreateNamedSpline(this, QStringLiteral("Generation:Shared:Extend parent:Count"),
                                               QStringLiteral("Generation:Extend parent:Count"));
    m_pKnockoutProperty = CreateNamedSpline(this, QStringLiteral("Generation:Knockout"),
                                            QStringLiteral("Generation:Knockout:Amount"));
    m_pResolutionProperty = CreateNamedSpline(this, QStringLiteral("Generation:Resolution"),
                                              QStringLiteral("Generation:Knockout:+ Resolution"));
    // The editor name really has two colons after "Generation", unlike its sibling's.
    m_pProximityRangeProperty = CreateNamedSpline(this, QStringLiteral("Generation:Shared:Knockout:Proximity:Range"),
                                                  QStringLiteral("Generation::Knockout:Proximity:Range"));
    m_pProximityWeightProperty =
        CreateNamedSpline(this, QStringLiteral("Generation:Shared:Knockout:Proximity:Weight"),
                          QStringLiteral("Generation:Knockout:Proximity:Weight"));
    m_pIncludeContainersProperty =
        CreateNamedProperty(this, QStringLiteral("Generation:Shared:Force Mesh Containers:Include"), PT_STRING,
                            QStringLiteral("Generation:Force Containers:Include"));
    m_pExcludeContainersProperty =
        CreateNamedProperty(this, QStringLiteral("Generation:Shared:Force Mesh Containers:Exclude"), PT_STRING,
                            QStringLiteral("Generation:Force Containers:Exclude"));
    m_pClickPlaceProperty = CreateNamedProperty(this, QStringLiteral("Generation:Shared:Click place"), PT_INTEGER,
                                                QStringLiteral("Generation:More:Click place"));
    {
        // The two lists run in step: Ready is -3, None is -2, Any is -1, and the loop adds 1 to 10
        // under their own numbers, 13 entries in all. Zero is not among the values, so the stored
        // integer is no list position and the value list has to go along with the names.
        QStringList astrNames{QStringLiteral("Ready"), QStringLiteral("None"), QStringLiteral("Any")};
        QList<qint32> anValues{-3, -2, -1};
        for (qint32 n = 1; n <= 10; ++n)
        {
            astrNames.append(QString::number(n));
            anValues.append(n);
        }
        SetChoices(m_pClickPlaceProperty, astrNames, anValues);
    }
    m_pMeshAlignmentProperty = CreateNamedProperty(this, QStringLiteral("Generation:Shared:Mesh alignment"),
                                                   PT_INTEGER, QStringLiteral("Generation:More:Mesh alignment"));
    SetChoices(m_pMeshAlignmentProperty,
               {QStringLiteral("None"), QStringLiteral("Normal"), QStringLiteral("Tangent"),
                QStringLiteral("Binormal"), QStringLiteral("Parent X"), QStringLiteral("Parent Y"),
                QStringLiteral("Parent Z"), QStringLiteral("World X"), QStringLiteral("World Y"),
                QStringLiteral("World Z")});
    m_pSizeScalarProperty = CreateNamedSpline(this, QStringLiteral("Generation:Size scalar"),
                                              QStringLiteral("Generation:More:Size scalar"));
    m_pMasksProperty = CreateListProperty(QStringLiteral("Generation:Masks"), PT_INTEGER, knSaved);
    m_pAllowForcesProperty = CreateNamedProperty(this, QStringLiteral("Forces:Allow forces"), PT_BOOLEAN,
                                                 QStringLiteral("Forces:Forces:Allow"));

    // Makes the forces seed property used below. It returns early, without any seeds, when there
    // is no template node or the order vector does not fit, hence the null test before the seed is
    // set.
    CreateRecordProperties();

    if (m_pModeProperty != nullptr)
        m_pModeProperty->SetInt(0);
    // Set together with the mode's 0, so that each ConfigureProperties runs with Classic already
    // the active algorithm.
    m_nActiveAlgorithm = 0;
    for (CGenerationAlgorithm* pAlgorithm : m_apAlgorithms)
        pAlgorithm->ConfigureProperties();
    if (m_pAnchorsProperty != nullptr)
        m_pAnchorsProperty->SetInt(0);

    // Two generators made in the same second may get the same forces seed; the set-up that follows
    // draws the other seeds.
    if (m_pForcesSeedProperty != nullptr)
    {
        std::uint32_t uCursor = 0;
        // The cursor is local, so this draw depends on the clock alone. The sum is unsigned and
        // wraps round instead of overflowing.
        SeedRandomIndex(uCursor, std::uint32_t(ZelWallClockSeconds()) + 300u);
        // Scales the draw by 2 to the power of 31: a draw of 0.5 becomes 1073741824. The draw has
        // to stay below 1, as 1 itself would give 2147483648, one more than a qint32 can hold.
        m_pForcesSeedProperty->SetInt(qint32(double(DrawRandom(uCursor)) * 2147483648.0));
    }
}

// Creates properties in the order the node gives but stores each one under its record number. With
// the order {2, 0, 1}, record 2 is created first and lands in m_apRecordProperties[2]. A record
// that yields no property leaves null in its slot, so readers of the list have to expect that.
void CGenerator::CreateRecordProperties()
{
    if (m_pTemplateNode == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - '%s']No template node, computing for this generator disabled.\n",
                                qPrintable(GetName()));
        return;
    }
    // All lists are sized before the order vector is checked. If that check fails, templates and
    // record properties still agree in length, with every property null.
    m_uiSeedCount = std::uint32_t(m_pTemplateNode->GetSeedNames().size());
    m_aSeedRecords.assign(m_uiSeedCount, SSeedRecord());
    m_aPropertyTemplates = m_pTemplateNode->GetPropertyTemplates();
    m_uiRecordCount = std::uint32_t(m_aPropertyTemplates.size());
    m_apRecordProperties.assign(m_uiRecordCount, nullptr);

    const std::vector<int>& anOrder = m_pTemplateNode->GetPropertyOrder();
    // A length mismatch means that the order cannot be matched to the records one to one, so
    // nothing is added, the seed properties included.
    if (anOrder.size() != m_aPropertyTemplates.size())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - %s]Property order vector does not match property record "
                                "vector - no properties added.\n",
                                qPrintable(GetName()));
        return;
    }

    // Counts positions in the order vector, not record numbers. With five records and an index of
    // 2, the seeds come after the first two entries; with 5, or a negative index, no position
    // matches and they follow the last record.
    const int nSeedPosition = m_pTemplateNode->GetSeedInsertIndex();
    bool bSeedsCreated = false;
    for (int i = 0; i < int(anOrder.size()); ++i)
    {
        // Tested before the record number is checked, so that an out-of-range entry at this
        // position does not push the seeds to the end of the list.
        if (i == nSeedPosition)
        {
            CreateSeedProperties();
            bSeedsCreated = true;
        }
        const int nRecord = anOrder[size_t(i)];
        // An entry outside the template list creates nothing, and the walk goes on with the next
        // one.
        if (nRecord < 0 || nRecord >= int(m_aPropertyTemplates.size()))
            continue;
        const SPropertyTemplate& record = m_aPropertyTemplates[size_t(nRecord)];
        ZelProperty* pProperty = nullptr;
        if (record.IsSplineRecord())
        {
            // Called directly and not through CreateNamedSpline, because the editor name is set
            // after the branches for all three kinds of property.
            CSplineProperty* pSpline = CreateSplineProperty(this, record.m_strKey);
            if (pSpline != nullptr)
            {
                pSpline->SetOption(CSplineProperty::kTemplateOption16,
                                   record.HasC(SPropertyTemplate::kC7CompanionVariance));
                pSpline->SetOption(CSplineProperty::kTemplateOption19,
                                   record.HasE(SPropertyTemplate::kE0LightChange));
            }
            // The spline stays in the list; only the enumeration names are dropped.
            if (!record.m_astrEnumNames.isEmpty())
                ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                        "<error>Property '%s' in generator '%s' requested enumeration names for a "
                                        "spline property.\n",
                                        qPrintable(record.m_strKey), qPrintable(GetName()));
            pProperty = pSpline;
        }
        else if (record.HasB(SPropertyTemplate::kB1Multi))
        {
            // Zero stands for not set yet. The number kept is that of the first multi property in
            // creation order, not the lowest one: if the order reaches record 4 before record 2
            // and both are multi, it is 4.
            if (m_nFirstMultiPropertyIndex == 0)
                m_nFirstMultiPropertyIndex = nRecord;
            // Patterns and types grow in step, one pair for each column. Material and Weight are
            // always there; the flags add Geometry in front, Mesh between the two and UV patch at
            // the end. Geometry must stay first, since IsPropertyOmittedFromFile reads it as child
            // 0 of a row.
            QStringList astrPatterns;
            QList<int> anTypes;
            if (record.HasB(SPropertyTemplate::kB2GeometryColumn))
            {
                astrPatterns.append(QStringLiteral(":%d:Geometry"));
                anTypes.append(PT_INTEGER);
            }
            astrPatterns.append(QStringLiteral(":%d:Material"));
            anTypes.append(PT_INTEGER);
            if (record.HasE(SPropertyTemplate::kE2MeshColumn))
            {
                astrPatterns.append(QStringLiteral(":%d:Mesh"));
                anTypes.append(PT_INTEGER);
            }
            astrPatterns.append(QStringLiteral(":%d:Weight"));
            anTypes.append(PT_SPLINE);
            if (record.HasE(SPropertyTemplate::kE4UvPatchColumn))
            {
                astrPatterns.append(QStringLiteral(":%d:UV patch"));
                anTypes.append(PT_UV_PATCH);
            }
            pProperty = CreateMultiProperty(record.m_strKey, astrPatterns, anTypes, knSaved);
        }
        else
        {
            pProperty = CreateProperty(record.m_strKey, record.m_nType, knSaved);
            if (pProperty != nullptr && !record.m_astrEnumNames.isEmpty())
            {
                if (record.m_nType == PT_INTEGER)
                {
                    // Values count only when there is one for each name. Four names with three
                    // values fall back to an empty value list, and the names are set alone.
                    const bool bWithValues = record.m_anEnumValues.size() == record.m_astrEnumNames.size();
                    pProperty->SetEnumeration(record.m_astrEnumNames,
                                              bWithValues ? record.m_anEnumValues : QList<qint32>());
                }
                else
                {
                    // The property itself is kept and goes on without choices.
                    ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                            "<error>Property '%s' in generator '%s' requested enumeration names for "
                                            "a non-integer property.\n",
                                            qPrintable(record.m_strKey), qPrintable(GetName()));
                }
            }
        }
        if (pProperty != nullptr && !record.m_strEditorName.isEmpty())
            pProperty->SetEditorName(record.m_strEditorName);
        // Also stores null after a failed creation, so the slot tells whether the record has a
        // property.
        m_apRecordProperties[size_t(nRecord)] = pProperty;
    }
    if (!bSeedsCreated)
        CreateSeedProperties();
}

// Needs the template node and an already sized m_aSeedRecords; CreateRecordProperties sees to both
// and calls this once, either inside its loop or after it. The node's own seeds sit between the
// two fixed seeds and the Randomize all and Style entries.
void CGenerator::CreateSeedProperties()
{
    m_pGenerationSeedProperty = CreateNamedProperty(this, QStringLiteral("Random Seeds:Generation"), PT_INTEGER);
    m_pForcesSeedProperty = CreateNamedProperty(this, QStringLiteral("Random Seeds:Forces"), PT_INTEGER);
    const std::vector<QString>& astrSeedNames = m_pTemplateNode->GetSeedNames();
    // m_aSeedRecords was sized from the same name list; the second bound keeps the name index
    // valid should the two ever differ.
    for (size_t s = 0; s < m_aSeedRecords.size() && s < astrSeedNames.size(); ++s)
    {
        m_aSeedRecords[s].m_pProperty = CreateNamedProperty(this, astrSeedNames[s], PT_INTEGER,
                                                            m_pTemplateNode->GetSeedEditorName(int(s)));
        m_aSeedRecords[s].m_bChanged = false;
    }
    m_pRandomizeAllProperty = CreateNamedProperty(this, QStringLiteral("Random Seeds:Randomize all"), PT_BOOLEAN);
    m_pSeedStyleProperty = CreateNamedProperty(this, QStringLiteral("Random Seeds:Style"), PT_INTEGER);
    SetChoices(m_pSeedStyleProperty, {QStringLiteral("Legacy"), QStringLiteral("Optimal")});
}

// True means that the property is left out. That is the answer for null, for a generator without a
// template node and for a property that belongs to a force entry.
bool CGenerator::IsPropertyOmittedFromFile(ZelProperty* pProperty)
{
    if (m_pTemplateNode == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - '%s']No template node, computing for this generator disabled.\n",
                                qPrintable(GetName()));
        return true;
    }
    if (pProperty == nullptr)
        return true;
    // Force entries are saved with their forces.
    for (const SGeneratorForceEntry& entry : m_aForceEntries)
    {
        if (entry.m_pProperty == pProperty)
            return true;
    }
    // Record i and property i belong together, and the smaller size bounds the walk, so no slot is
    // read without its partner.
    const size_t nRecords = std::min(m_apRecordProperties.size(), m_aPropertyTemplates.size());
    for (size_t i = 0; i < nRecords; ++i)
    {
        if (m_apRecordProperties[i] != pProperty)
            continue;
        const SPropertyTemplate& record = m_aPropertyTemplates[i];
        // Child 0 is the geometry only if the record had kB2GeometryColumn when the columns were
        // made; otherwise it would be the material. The cast below likewise depends on the
        // IsMultiProperty test.
        if (record.HasB(SPropertyTemplate::kB1Multi) && record.HasB(SPropertyTemplate::kB2GeometryColumn) &&
            record.HasB(SPropertyTemplate::kB4SimpleLeaf) && pProperty->IsMultiProperty())
        {
            // Rows that choose "Simple leaf" or another special geometry must reach the file.
            auto* pMulti = static_cast<ZelMultiProperty*>(pProperty);
            for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
            {
                ZelProperty* pGeometry = pMulti->GetChild(nRow, 0);
                if (pGeometry != nullptr && pGeometry->GetInt() < 1)
                    return false;
            }
        }
        break;
    }
    // The node interface has no say on omission yet: everything else is written.
    return false;
}
