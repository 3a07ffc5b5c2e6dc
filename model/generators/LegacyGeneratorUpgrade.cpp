/*
 * Carries the settings of legacy generators over to the property layout of newer ones, by looking
 * up string keys on both sides and converting where type, scale or meaning differ. Small lookup,
 * copy and arithmetic helpers come first, and the upgrade functions are sequences of calls to
 * them. A copy whose key is missing on either side leaves the target as it was. Caps and fronds
 * become generators of their own, linked under the branch. The run object passed along gathers
 * these generators and links, and remembers which materials and meshes were already paired as
 * cutouts.
 */
#include "model/generators/LegacyGeneratorUpgrade.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/generators/CLink.h"

#include <QStringLiteral>

#include <cmath>
#include <vector>

namespace
{
const QString kstrUndoLabel = QStringLiteral("Upgrade generator");

ZelProperty* Find(ZelPropertyContainer& container, const QString& strKey)
{
    return container.FindProperty(strKey);
}

// Null for a missing key as well as for a property that is no spline, so callers need one test for
// both.
CSplineProperty* FindSpline(ZelPropertyContainer& container, const QString& strKey)
{
    return dynamic_cast<CSplineProperty*>(container.FindProperty(strKey));
}

// The cast is static, so IsMultiProperty has to be asked first. A property of another class under
// the key gives null, just like a missing one.
ZelMultiProperty* FindMulti(ZelPropertyContainer& container, const QString& strKey)
{
    ZelProperty* pProperty = container.FindProperty(strKey);
    return pProperty != nullptr && pProperty->IsMultiProperty() ? static_cast<ZelMultiProperty*>(pProperty)
                                                                : nullptr;
}

// The number a property stands for: a spline's base value, else its value.
double NumberOf(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return 0.0;
    // Splines are recognised before the type switch below. Their variance and curves play no part
    // in the number returned.
    if (auto* pSpline = dynamic_cast<CSplineProperty*>(pProperty))
        return pSpline->GetBaseValue();
    // The stored word is read by type: an integer's bits are no float.
    switch (pProperty->GetType())
    {
    case PT_BOOLEAN:
        return pProperty->GetBool() ? 1.0 : 0.0;
    case PT_INTEGER:
        return pProperty->GetInt();
    default:
        return pProperty->GetReal();
    }
}

// A missing key reads as 0, the same as a stored 0. Callers that must tell the two apart test with
// Find first.
double ReadNumber(ZelPropertyContainer& container, const QString& strKey)
{
    return NumberOf(Find(container, strKey));
}

std::int32_t ReadIntOf(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return 0;
    if (pProperty->IsSplineProperty() || pProperty->GetType() == PT_REAL)
        return std::int32_t(std::lround(NumberOf(pProperty)));
    return pProperty->GetInt();
}

std::int32_t ReadInt(ZelPropertyContainer& container, const QString& strKey)
{
    return ReadIntOf(Find(container, strKey));
}

// A missing switch counts as off.
bool ReadBool(ZelPropertyContainer& container, const QString& strKey)
{
    ZelProperty* pProperty = Find(container, strKey);
    return pProperty != nullptr && pProperty->GetBool();
}

// A plain value copy between properties that may differ in type.
void CopyPlainValue(ZelProperty& source, ZelProperty& target)
{
    // Equal types hand over the stored value as it is, with no detour through double. Only
    // differing types are converted below.
    if (source.GetType() == target.GetType())
    {
        target.SetValue(source.GetValue());
        return;
    }
    switch (target.GetType())
    {
    // Any non-zero number switches a boolean on, so 0.2 gives true here, while the same 0.2 rounds
    // to 0 for an integer target.
    case PT_BOOLEAN:
        target.SetBool(NumberOf(&source) != 0.0);
        break;
    case PT_INTEGER:
        target.SetInt(std::int32_t(std::lround(NumberOf(&source))));
        break;
    case PT_REAL:
        target.SetReal(NumberOf(&source));
        break;
    // A target of another type has no numeric conversion and keeps its value.
    default:
        break;
    }
}

// Picks the fullest copy both sides allow: two splines are assigned as a whole, a plain number
// going into a spline sets just its value, and everything with a plain target ends in
// CopyPlainValue.
void CopyProperty(ZelProperty& source, ZelProperty& target)
{
    auto* pSourceSpline = dynamic_cast<CSplineProperty*>(&source);
    auto* pTargetSpline = dynamic_cast<CSplineProperty*>(&target);
    if (pSourceSpline != nullptr && pTargetSpline != nullptr)
        *pTargetSpline = *pSourceSpline;
    else if (pTargetSpline != nullptr)
        pTargetSpline->SetValue(float(NumberOf(&source)));
    else
        CopyPlainValue(source, target);
}

// copy: false when either key is missing.
bool Copy(ZelPropertyContainer& source, const QString& strSourceKey, ZelPropertyContainer& target,
          const QString& strTargetKey)
{
    // Both lookups come before the write, and the result matters to callers: scaling the target or
    // zeroing its counterpart makes sense only after a value has arrived. Otherwise those steps
    // would alter a value the target already had.
    ZelProperty* pSource = Find(source, strSourceKey);
    ZelProperty* pTarget = Find(target, strTargetKey);
    if (pSource == nullptr || pTarget == nullptr)
        return false;
    CopyProperty(*pSource, *pTarget);
    return true;
}

// Converts to whatever the target is: 2.6 sets a spline or a real to 2.6, an integer to 3 and a
// boolean to true. A missing target is ignored.
void SetNumber(ZelPropertyContainer& target, const QString& strKey, double dValue)
{
    ZelProperty* pTarget = Find(target, strKey);
    if (pTarget == nullptr)
        return;
    if (auto* pSpline = dynamic_cast<CSplineProperty*>(pTarget))
        pSpline->SetValue(float(dValue));
    else if (pTarget->GetType() == PT_INTEGER)
        pTarget->SetInt(std::int32_t(std::lround(dValue)));
    else if (pTarget->GetType() == PT_BOOLEAN)
        pTarget->SetBool(dValue != 0.0);
    else
        pTarget->SetReal(dValue);
}

// Booleans are set directly from the integer, other types take the conversions of SetNumber.
void SetInt(ZelPropertyContainer& target, const QString& strKey, std::int32_t nValue)
{
    if (ZelProperty* pTarget = Find(target, strKey))
    {
        if (pTarget->GetType() == PT_BOOLEAN)
            pTarget->SetBool(nValue != 0);
        else
            SetNumber(target, strKey, nValue);
    }
}

void CopyInt(ZelPropertyContainer& source, const QString& strSourceKey, ZelPropertyContainer& target,
             const QString& strTargetKey)
{
    // The source is tested for presence because ReadInt answers 0 for a missing key, and that 0
    // would overwrite the target's own value.
    if (Find(source, strSourceKey) != nullptr)
        SetInt(target, strTargetKey, ReadInt(source, strSourceKey));
}

// Keeps the rule of CopyInt for switches: a missing legacy switch leaves the target alone instead
// of turning it off.
void CopyBool(ZelPropertyContainer& source, const QString& strSourceKey, ZelPropertyContainer& target,
              const QString& strTargetKey)
{
    ZelProperty* pTarget = Find(target, strTargetKey);
    if (Find(source, strSourceKey) != nullptr && pTarget != nullptr)
        pTarget->SetBool(ReadBool(source, strSourceKey));
}

void Zero(ZelPropertyContainer& target, const QString& strKey)
{
    if (CSplineProperty* pSpline = FindSpline(target, strKey))
    {
        pSpline->SetValue(0.0f);
        // The variance goes too, since a spread around 0 would still give values other than 0.
        pSpline->SetVariance(0.0f);
    }
    else
    {
        SetNumber(target, strKey, 0.0);
    }
}

// Reads and writes the same key, so a second call applies the factor again. On an integer the
// result is rounded: 5 scaled by 0.5 is stored as 3. On a spline the factor acts on the base
// value, not on the variance.
void Scale(ZelPropertyContainer& target, const QString& strKey, double dFactor)
{
    SetNumber(target, strKey, ReadNumber(target, strKey) * dFactor);
}

// Works on the target's present value, so it has to follow the copy that supplies that value.
void Offset(ZelPropertyContainer& target, const QString& strKey, double dOffset)
{
    SetNumber(target, strKey, ReadNumber(target, strKey) + dOffset);
}

void SetRounding(ZelPropertyContainer& target, const QString& strKey)
{
    if (CSplineProperty* pSpline = FindSpline(target, strKey))
    {
        pSpline->SetOption(CSplineProperty::kWholeNumber, true);
        // The option is followed by ValueChanged to commit it, as with the other direct changes to
        // a spline here.
        pSpline->ValueChanged();
    }
}

// Does nothing for a key that is missing or no spline, so it may be called whether or not an
// earlier copy succeeded.
void SetRelativeForm(ZelPropertyContainer& target, const QString& strKey)
{
    if (CSplineProperty* pSpline = FindSpline(target, strKey))
        pSpline->SetEnableFlags(true, false);
}

// The source's profile curve (a "Max" curve when it has none) into the target's.
void CopyProfile(ZelPropertyContainer& source, const QString& strSourceKey, ZelPropertyContainer& target,
                 const QString& strTargetKey)
{
    CSplineProperty* pSource = FindSpline(source, strSourceKey);
    CSplineProperty* pTarget = FindSpline(target, strTargetKey);
    if (pSource == nullptr || pTarget == nullptr)
        return;
    // The source curve is first taken into a local object, so creating and overwriting the
    // target's curve cannot disturb it even if both keys lead to the same property.
    ZelBezierSpline curve;
    if (const ZelBezierSpline* pCurve = pSource->GetProfileCurve())
        curve = *pCurve;
    else
        curve.SetPreset(1);
    // The next statement writes through the curve pointer, so the curve has to exist by then.
    pTarget->EnsureProfileCurve();
    *pTarget->GetProfileCurve() = curve;
    pTarget->ValueChanged();
}

// The legacy length, either relative to the parent or absolute by its style.
void UpgradeSpineLength(ZelPropertyContainer& legacy, ZelPropertyContainer& branch)
{
    const QString strAbsolute = QStringLiteral("Spine:Length:Absolute");
    const QString strRelative = QStringLiteral("Spine:Length:+ % of parent");
    // A missing style reads as 0 and takes the absolute path. One of the two length keys receives
    // the legacy value and the other is zeroed, but only after the copy succeeded, so a failed
    // lookup does not wipe out the length the branch already has.
    if (ReadInt(legacy, QStringLiteral("Spine:Length style")) != 0)
    {
        if (Copy(legacy, QStringLiteral("Spine:Length %"), branch, strRelative))
            Zero(branch, strAbsolute);
        // The profile goes to the absolute key in both styles, even here where the value of that
        // key has just been zeroed.
        CopyProfile(legacy, QStringLiteral("Spine:Length %"), branch, strAbsolute);
    }
    else
    {
        if (Copy(legacy, QStringLiteral("Spine:Length"), branch, strAbsolute))
            Zero(branch, strRelative);
        CopyProfile(legacy, QStringLiteral("Spine:Length"), branch, strAbsolute);
    }
}

void CopyForceCurves(CTreeModel& model, CGenerator& legacy, CGenerator& branch)
{
    branch.SetForces(model.GetForces());
    legacy.CopyCurveSet(branch);
}

// Displacement, branch materials, texture coordinates and accuracy: the same for spine and
// subdivision generators.
void UpgradeSkinSurface(ZelPropertyContainer& legacy, ZelPropertyContainer& branch)
{
    // The source selector is copied as an integer, so it is rounded if the legacy side keeps it as
    // a real or a spline.
    CopyInt(legacy, QStringLiteral("Displacement:Branch:Source"), branch, QStringLiteral("Displacement:Source"));
    // The branch uses half the legacy amount, so 0.8 arrives as 0.4. The scaling hangs on the
    // copy, or an amount the branch already had would be halved instead.
    if (Copy(legacy, QStringLiteral("Displacement:Branch:Amount"), branch, QStringLiteral("Displacement:Amount")))
        Scale(branch, QStringLiteral("Displacement:Amount"), 0.5);
    Copy(legacy, QStringLiteral("Displacement:Branch:U tile"), branch, QStringLiteral("Displacement:U scale"));
    Copy(legacy, QStringLiteral("Displacement:Branch:V tile"), branch, QStringLiteral("Displacement:V scale"));
    CopyMultiProperty(legacy, QStringLiteral("Materials:Branch"), branch, QStringLiteral("Materials:Branch"));

    // One legacy number holds two choices. For U, 0 and 1 mean relative and the rest absolute; for
    // V, 0 and 2 give style 1 and the rest style 0. Style 2 therefore ends as an absolute U tile
    // with V style 1.
    const std::int32_t nStyle = ReadInt(legacy, QStringLiteral("Texture Coordinates:Base:Style"));
    const QString strURelative = QStringLiteral("UV Mapping:U:+ Relative");
    const QString strUAbsolute = QStringLiteral("UV Mapping:U:Absolute");
    if (nStyle == 0 || nStyle == 1)
    {
        if (Copy(legacy, QStringLiteral("Texture Coordinates:Base:U tile"), branch, strURelative))
            Zero(branch, strUAbsolute);
    }
    else if (Copy(legacy, QStringLiteral("Texture Coordinates:Base:U tile"), branch, strUAbsolute))
    {
        // Only the absolute tile gets the whole-number option; the relative one may stay
        // fractional.
        SetRounding(branch, strUAbsolute);
        Zero(branch, strURelative);
    }
    Copy(legacy, QStringLiteral("Texture Coordinates:Base:Twist"), branch, QStringLiteral("UV Mapping:U:Twist:Amount"));
    CopyBool(legacy, QStringLiteral("Texture Coordinates:Base:Flip twist"), branch,
             QStringLiteral("UV Mapping:U:Twist:Random flip"));
    // The test for presence is needed because a missing style reads as 0 above, which would set
    // the V style to 1.
    if (Find(legacy, QStringLiteral("Texture Coordinates:Base:Style")) != nullptr)
        SetInt(branch, QStringLiteral("UV Mapping:V:Style"), (nStyle == 0 || nStyle == 2) ? 1 : 0);
    Copy(legacy, QStringLiteral("Texture Coordinates:Base:V tile"), branch, QStringLiteral("UV Mapping:V:Scale"));
    Copy(legacy, QStringLiteral("Texture Coordinates:Base:V offset"), branch, QStringLiteral("UV Mapping:V:Offset"));
    CopyInt(legacy, QStringLiteral("Segments:Accuracy"), branch, QStringLiteral("Segments:Accuracy"));
}

// Derives the flare values from count and length: a number of 4 and a length of 0.2 give a radius
// of 2.0 and a noise scale of 1.4. Missing legacy keys read as 0 and so give a radius and noise
// scale of 0.
void UpgradeFlares(ZelPropertyContainer& legacy, ZelPropertyContainer& branch)
{
    const double dNumber = ReadNumber(legacy, QStringLiteral("Branch:Flares:Number"));
    const double dLength = ReadNumber(legacy, QStringLiteral("Branch:Flares:Length"));
    // Without flares the radius is forced to 0, whatever length is stored.
    SetNumber(branch, QStringLiteral("Displacement:Flares:Radius"), dNumber > 0.0 ? dLength * 10.0 : 0.0);
    SetNumber(branch, QStringLiteral("Displacement:Flares:Noise scale"), dNumber * 0.35);
    SetNumber(branch, QStringLiteral("Displacement:Flares:Pinch"), 0.9);
}

void SetExtendParent(CGenerator& generator)
{
    SetInt(generator, QStringLiteral("Generation:Shared:Extend parent"), 1);
}

// A new generator of the template under the branch generator, linked to it.
CGenerator* CreateExtraGenerator(CTreeModel& model, CGenerator& branch, CNode* pTemplate, SLegacyUpgradeRun& run)
{
    // A missing template is no error: the caller gets null before anything has been created or
    // linked.
    if (pTemplate == nullptr)
        return nullptr;
    ZelSysApp* pApp = ZelSysApp::Get();
    auto* pGenerator = new CGenerator(&model, pTemplate);
    pGenerator->SetForces(model.GetForces());
    // Undo is registered for the generator before its level is set, and for the link before its
    // ends are set. Without an application object the upgrade still runs, only without undo.
    if (pApp != nullptr)
        pApp->AddUndo(pGenerator, kstrUndoLabel, true);
    // The level is read from the branch at this moment, so the branch needs its own level before
    // extra generators are made.
    pGenerator->SetLevel(branch.GetLevel());

    auto* pLink = new CLink(&model);
    if (pApp != nullptr)
        pApp->AddUndo(pLink, kstrUndoLabel, true);
    pLink->SetSource(&branch);
    pLink->SetTarget(pGenerator);
    // The run lists let the caller find everything added during the upgrade; each generator is
    // entered together with its link.
    run.m_apNewGenerators.push_back(pGenerator);
    run.m_apNewLinks.push_back(pLink);
    SetExtendParent(*pGenerator);
    return pGenerator;
}

// An empty row and a null first child both give 0, which IsUnsetMaterial takes for no material.
std::int32_t FirstChildInt(const std::vector<ZelProperty*>& apRow)
{
    return apRow.empty() || apRow.front() == nullptr ? 0 : ReadIntOf(apRow.front());
}

bool IsUnsetMaterial(std::int32_t nMaterial)
{
    return nMaterial == 0 || nMaterial == -2;
}

// Searches the children of each ancestor, in the order the model lists them, for a multi property
// under the key, and returns the first real material in its rows. The siblings of the generator
// are reached this way through its parent. The result is 0 when nothing is found, which
// FixFamilyMaterial treats as nothing to apply.
std::int32_t FindFamilyMaterial(const CTreeModel& model, const CGenerator& generator, const QString& strKey)
{
    std::vector<CGenerator*> apAncestors;
    model.GetAncestorGenerators(&generator, apAncestors);
    for (CGenerator* pAncestor : apAncestors)
    {
        if (pAncestor == nullptr)
            continue;
        std::vector<CGenerator*> apChildren;
        model.GetChildGenerators(pAncestor, apChildren);
        for (CGenerator* pChild : apChildren)
        {
            // Children of another kind lack the key and are passed over, so the key alone decides
            // who counts as family.
            ZelMultiProperty* pMulti = pChild != nullptr ? FindMulti(*pChild, strKey) : nullptr;
            if (pMulti == nullptr)
                continue;
            for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
            {
                const std::int32_t nMaterial = FirstChildInt(pMulti->GetRow(nRow));
                if (!IsUnsetMaterial(nMaterial))
                    return nMaterial;
            }
        }
    }
    return 0;
}

// Rows without a real material take the family's material; a property without rows gets one.
void FixFamilyMaterial(ZelMultiProperty* pMulti, std::int32_t nFamily)
{
    // An unset family material would only replace one empty value by another, so nothing is
    // touched and no row is added.
    if (pMulti == nullptr || IsUnsetMaterial(nFamily))
        return;
    // A list without rows gets one so that the family material has a place to go.
    if (pMulti->GetRowCount() == 0)
    {
        pMulti->AddRow();
        if (ZelProperty* pFirst = pMulti->GetChild(0, 0))
            pFirst->SetInt(nFamily);
        return;
    }
    // Real materials stay as they are: rows holding 5, 0 and -2 with a family material of 7 become
    // 5, 7 and 7.
    for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
    {
        ZelProperty* pFirst = pMulti->GetChild(nRow, 0);
        if (pFirst != nullptr && IsUnsetMaterial(FirstChildInt(pMulti->GetRow(nRow))))
            pFirst->SetInt(nFamily);
    }
}

// Legacy rows (mesh, material, third value) become rows (material, third value); each material
// and mesh is paired as a cutout only once per run.
void CopyCutoutRows(CTreeModel& model, ZelPropertyContainer& legacy, const QString& strSourceKey,
                    ZelPropertyContainer& target, const QString& strTargetKey, bool bLoad, SLegacyUpgradeRun& run)
{
    ZelMultiProperty* pSource = FindMulti(legacy, strSourceKey);
    ZelMultiProperty* pTarget = FindMulti(target, strTargetKey);
    if (pSource == nullptr || pTarget == nullptr)
        return;
    // The target may start with rows of its own; they are removed so that only legacy rows remain.
    // The loop relies on each call taking one row away.
    while (pTarget->GetRowCount() > 0)
        pTarget->RemoveRow(-1);
    for (int nRow = 0; nRow < pSource->GetRowCount(); ++nRow)
    {
        const std::vector<ZelProperty*> apRow = pSource->GetRow(nRow);
        // All three children are read below, so a shorter or incomplete row is dropped as a whole.
        if (apRow.size() < 3 || apRow[0] == nullptr || apRow[1] == nullptr || apRow[2] == nullptr)
            continue;
        const std::int32_t nMesh = ReadIntOf(apRow[0]);
        const std::int32_t nMaterial = ReadIntOf(apRow[1]);
        // A row without a mesh or without a material is dropped too, so the target can end up with
        // fewer rows than the source.
        if (nMesh == 0 || nMaterial == 0)
            continue;
        // Both the material and the mesh must be new to this run. With rows (mesh 4, material 2)
        // and (mesh 5, material 2) only the first makes a pair, but both rows are still copied.
        // The sets live in the run, so they also cover leaves and fronds upgraded earlier.
        if (run.m_setCutoutMaterials.count(nMaterial) == 0 && run.m_setCutoutMeshes.count(nMesh) == 0)
        {
            if (CAssets* pAssets = model.GetAssets())
                pAssets->SetCutoutMesh(nMaterial, nMesh, bLoad);
            // Both are marked even when the model has no assets to pair them in.
            run.m_setCutoutMaterials.insert(nMaterial);
            run.m_setCutoutMeshes.insert(nMesh);
        }
        if (pTarget->AddRow() == nullptr)
            continue;
        // The index comes from the target, not from nRow, because skipped legacy rows make the two
        // counts drift apart.
        const int nNew = pTarget->GetRowCount() - 1;
        if (ZelProperty* pFirst = pTarget->GetChild(nNew, 0))
            pFirst->SetInt(nMaterial);
        // The mesh column falls away, so the third legacy value moves to the second place.
        if (ZelProperty* pSecond = pTarget->GetChild(nNew, 1))
            CopyProperty(*apRow[2], *pSecond);
    }
}
} // namespace

// Matches properties by identical name, so it serves settings whose key is the same on both sides.
// The container is walked by index and the target looked up for each name.
void CopyGenerationProperties(ZelPropertyContainer& legacy, ZelPropertyContainer& target)
{
    for (int i = 0; i < legacy.GetPropertyCount(); ++i)
    {
        ZelProperty* pSource = legacy.GetProperty(i);
        // Row properties are skipped here because they belong to a list, whose rows are rebuilt by
        // CopyMultiProperty. The name test is case-sensitive and accepts the word anywhere in the
        // name.
        if (pSource == nullptr || pSource->IsRowProperty() || !pSource->GetName().contains(u"Generation"))
            continue;
        ZelProperty* pTarget = target.FindProperty(pSource->GetName());
        // Buttons run their action when set; they hold no setting to carry over.
        if (pTarget == nullptr || pTarget == pSource || pTarget->IsActionProperty())
            continue;
        // A list in the source needs a list in the target as well; CopyMultiProperty leaves the
        // target alone otherwise.
        if (pSource->IsMultiProperty())
            CopyMultiProperty(legacy, pSource->GetName(), target, pTarget->GetName());
        else
            CopyProperty(*pSource, *pTarget);
    }
}

// Replaces all rows of the target by those of the source, value by value. The two must be
// different properties, since the target is emptied before the source is read.
void CopyMultiProperty(ZelPropertyContainer& source, const QString& strSourceKey, ZelPropertyContainer& target,
                       const QString& strTargetKey)
{
    ZelMultiProperty* pSource = FindMulti(source, strSourceKey);
    ZelMultiProperty* pTarget = FindMulti(target, strTargetKey);
    if (pSource == nullptr || pTarget == nullptr)
        return;
    while (pTarget->GetRowCount() > 0)
        pTarget->RemoveRow(-1);
    for (int nRow = 0; nRow < pSource->GetRowCount(); ++nRow)
    {
        // Once the target refuses a row the copy ends, keeping the rows added so far.
        if (pTarget->AddRow() == nullptr)
            break;
        const int nNew = pTarget->GetRowCount() - 1;
        const std::vector<ZelProperty*> apSource = pSource->GetRow(nRow);
        const std::vector<ZelProperty*> apTarget = pTarget->GetRow(nNew);
        // Columns are matched by position up to the shorter row, so extra columns on either side
        // are ignored and those of the target keep their initial values.
        for (std::size_t i = 0; i < apSource.size() && i < apTarget.size(); ++i)
        {
            if (apSource[i] != nullptr && apTarget[i] != nullptr)
                CopyProperty(*apSource[i], *apTarget[i]);
        }
    }
}

// Moves length, orientation, breaks, noise and forces of a legacy spine onto the branch. Its start
// angle and noise factors differ from those in UpgradeSubDivToBranch, so the two cannot share this
// code.
void UpgradeSpineShape(CTreeModel& model, CGenerator& legacy, CGenerator& branch, bool bGrowsFromRoot)
{
    UpgradeSpineLength(legacy, branch);

    const QString strStartAngle = QStringLiteral("Spine:Orientation:Start angle");
    if (Copy(legacy, QStringLiteral("Spine:Start angle"), branch, strStartAngle))
    {
        // The offset is added while the angle still has its sign, and the sign is dropped
        // afterwards: -0.3 from the root becomes 0.2, whereas dropping the sign first would give
        // 0.8.
        if (bGrowsFromRoot)
            Offset(branch, strStartAngle, 0.5);
        SetNumber(branch, strStartAngle, std::fabs(ReadNumber(branch, strStartAngle)));
    }
    Copy(legacy, QStringLiteral("Spine:Alignment"), branch, QStringLiteral("Spine:Orientation:Alignment"));
    Copy(legacy, QStringLiteral("Spine:Roll"), branch, QStringLiteral("Spine:Orientation:Roll"));
    Copy(legacy, QStringLiteral("Spine:Break chance"), branch, QStringLiteral("Spine:Break:Chance"));
    Copy(legacy, QStringLiteral("Spine:Break spot"), branch, QStringLiteral("Spine:Break:Spot"));

    const QString strLate = QStringLiteral("Spine:Noise:Late:Amount");
    const QString strEarly = QStringLiteral("Spine:Noise:Early:Amount");
    // The legacy switch has no counterpart among the keys written here; it is expressed through
    // the amounts, which are copied when it is on and zeroed when it is off.
    if (ReadBool(legacy, QStringLiteral("Spine:Perturbance")))
    {
        if (Copy(legacy, QStringLiteral("Spine:Disturbance"), branch, strLate))
            Scale(branch, strLate, 1.5);
        Copy(legacy, QStringLiteral("Spine:Jink amount"), branch, strEarly);
        // A frequency becomes a threshold by turning it round, so a frequency of 0.3 gives 0.7.
        // The presence test keeps a missing frequency, read as 0, from setting the threshold to 1.
        if (Find(legacy, QStringLiteral("Spine:Jink frequency")) != nullptr)
            SetNumber(branch, QStringLiteral("Spine:Noise:Early:Threshold"),
                      1.0 - ReadNumber(legacy, QStringLiteral("Spine:Jink frequency")));
    }
    else
    {
        // Zero also clears the variance, so no noise is left from what the branch had before. The
        // threshold is not touched.
        Zero(branch, strLate);
        Zero(branch, strEarly);
    }
    CopyForceCurves(model, legacy, branch);
}

void UpgradeBranchSkin(CTreeModel& /*model*/, CGenerator& legacy, CGenerator& branch, bool bGrowsFromRoot)
{
    // Only a switch that exists and is off changes the skin type. ReadBool alone would not do, as
    // it reports a missing switch as off too.
    if (Find(legacy, QStringLiteral("Geometry Types:Branch")) != nullptr &&
        !ReadBool(legacy, QStringLiteral("Geometry Types:Branch")))
        SetInt(branch, QStringLiteral("Skin:Type"), 3);

    const QString strAbsolute = QStringLiteral("Skin:Radius:Absolute");
    const QString strRelative = QStringLiteral("Skin:Radius:+ % of parent");
    // A branch growing from the root takes its radius as an absolute value whatever the legacy
    // style says.
    if (ReadInt(legacy, QStringLiteral("Branch:Radius style")) == 0 || bGrowsFromRoot)
    {
        if (Copy(legacy, QStringLiteral("Branch:Radius"), branch, strAbsolute))
            Zero(branch, strRelative);
    }
    else if (Copy(legacy, QStringLiteral("Branch:Radius"), branch, strRelative))
    {
        Zero(branch, strAbsolute);
        SetRelativeForm(branch, strRelative);
    }
    CopyProfile(legacy, QStringLiteral("Branch:Radius"), branch, strAbsolute);
    CopyBool(legacy, QStringLiteral("Branch:Clamp radius"), branch, QStringLiteral("Skin:Radius:Clamp to parent"));
    CopyBool(legacy, QStringLiteral("Branch:Welding:Enabled"), branch, QStringLiteral("Skin:Welding:Enabled"));
    Copy(legacy, QStringLiteral("Branch:Light seam reduction"), branch, QStringLiteral("Skin:Light seam reduction"));
    Copy(legacy, QStringLiteral("Branch:Roll"), branch, QStringLiteral("Skin:Roll"));

    UpgradeSkinSurface(legacy, branch);

    // The style again holds two choices: the length is relative for 0 and 1, the radial count for
    // 0 and 2. Style 1 thus gives a relative length with an absolute radial count, and 3 makes
    // both absolute.
    const std::int32_t nStyle = ReadInt(legacy, QStringLiteral("Segments:Style"));
    const QString strLengthAbsolute = QStringLiteral("Segments:Length:Absolute");
    const QString strLengthRelative = QStringLiteral("Segments:Length: + Relative");
    const QString strRadialAbsolute = QStringLiteral("Segments:Radial:Absolute");
    const QString strRadialRelative = QStringLiteral("Segments:Radial: + Relative");
    if (nStyle == 0 || nStyle == 1)
    {
        if (Copy(legacy, QStringLiteral("Segments:Length"), branch, strLengthRelative))
        {
            Zero(branch, strLengthAbsolute);
            // The relative length uses another scale: a legacy 25 becomes 1.0. The absolute length
            // below is taken over without a factor.
            Scale(branch, strLengthRelative, 0.04);
        }
    }
    else if (Copy(legacy, QStringLiteral("Segments:Length"), branch, strLengthAbsolute))
    {
        SetRounding(branch, strLengthAbsolute);
        Zero(branch, strLengthRelative);
    }
    CopyProfile(legacy, QStringLiteral("Segments:Length"), branch, strLengthAbsolute);
    Copy(legacy, QStringLiteral("Segments:Optimization"), branch, QStringLiteral("Segments:Length:Optimization"));
    if (nStyle != 0 && nStyle != 2)
    {
        if (Copy(legacy, QStringLiteral("Segments:Radial"), branch, strRadialAbsolute))
            Zero(branch, strRadialRelative);
    }
    else if (Copy(legacy, QStringLiteral("Segments:Radial"), branch, strRadialRelative))
    {
        Zero(branch, strRadialAbsolute);
    }
    // Applied after the styles have been resolved and the lengths scaled. A form that was zeroed
    // stays 0, so all four keys can be multiplied without asking which one is in use. A length of
    // 25 with a multiplier of 2 ends at 25 * 0.04 * 2 = 2.0.
    if (Find(legacy, QStringLiteral("Segments:Multiplier")) != nullptr)
    {
        const double dMultiplier = ReadNumber(legacy, QStringLiteral("Segments:Multiplier"));
        for (const QString& strKey : {strRadialAbsolute, strRadialRelative, strLengthAbsolute, strLengthRelative})
            Scale(branch, strKey, dMultiplier);
    }
    // Runs for both relative keys regardless of the style, unlike the radius, where it depends on
    // a successful copy.
    SetRelativeForm(branch, strRadialRelative);
    SetRelativeForm(branch, strLengthRelative);

    UpgradeFlares(legacy, branch);
}

// Does for a subdivision generator what UpgradeSpineShape and UpgradeBranchSkin do together for a
// spine, reading that generator's own legacy keys and factors.
void UpgradeSubDivToBranch(CTreeModel& model, CGenerator& legacy, CGenerator& branch, bool bGrowsFromRoot)
{
    UpgradeSpineLength(legacy, branch);

    const QString strStartAngle = QStringLiteral("Spine:Orientation:Start angle");
    if (Copy(legacy, QStringLiteral("Spine:Start angle"), branch, strStartAngle))
    {
        // Here the sign is dropped before the root offset, the reverse of UpgradeSpineShape, so
        // -0.3 from the root becomes 0.3 and then 0.8.
        SetNumber(branch, strStartAngle, std::fabs(ReadNumber(branch, strStartAngle)));
        if (bGrowsFromRoot)
            Offset(branch, strStartAngle, 0.5);
    }
    Copy(legacy, QStringLiteral("Spine:Roll"), branch, QStringLiteral("Spine:Orientation:Roll"));

    const QString strLate = QStringLiteral("Spine:Noise:Late:Amount");
    const QString strEarly = QStringLiteral("Spine:Noise:Early:Amount");
    if (ReadBool(legacy, QStringLiteral("Spine:Perturbance:Enabled")))
    {
        // The late amount is taken over unscaled and the early one at a tenth, so a jink amount of
        // 2 arrives as 0.2. A spine instead scales the late amount by 1.5 and keeps the early one.
        Copy(legacy, QStringLiteral("Spine:Perturbance:Disturbance"), branch, strLate);
        if (Copy(legacy, QStringLiteral("Spine:Perturbance:Jink amount"), branch, strEarly))
            Scale(branch, strEarly, 0.1);
        if (Find(legacy, QStringLiteral("Spine:Perturbance:Jink frequency")) != nullptr)
            SetNumber(branch, QStringLiteral("Spine:Noise:Early:Threshold"),
                      1.0 - ReadNumber(legacy, QStringLiteral("Spine:Perturbance:Jink frequency")));
    }
    else
    {
        Zero(branch, strLate);
        Zero(branch, strEarly);
    }

    // Set without a condition, since every generator that comes through here was a subdivision
    // one.
    SetInt(branch, QStringLiteral("Skin:Type"), 1);

    const QString strAbsolute = QStringLiteral("Skin:Radius:Absolute");
    const QString strRelative = QStringLiteral("Skin:Radius:+ % of parent");
    // The legacy side keeps a separate key for each radius style, so the style chooses which one
    // is read as well as where it goes. Growing from the root does not force the absolute form
    // here.
    if (ReadInt(legacy, QStringLiteral("Branch:Radius style")) != 0)
    {
        if (Copy(legacy, QStringLiteral("Branch:Relative radius"), branch, strRelative))
        {
            Zero(branch, strAbsolute);
            SetRelativeForm(branch, strRelative);
        }
        CopyProfile(legacy, QStringLiteral("Branch:Relative radius"), branch, strAbsolute);
    }
    else if (Copy(legacy, QStringLiteral("Branch:Absolute radius"), branch, strAbsolute))
    {
        Zero(branch, strRelative);
    }

    UpgradeSkinSurface(legacy, branch);

    const std::int32_t nStyle = ReadInt(legacy, QStringLiteral("Segments:Length Style"));
    const QString strLengthAbsolute = QStringLiteral("Segments:Length:Absolute");
    const QString strLengthRelative = QStringLiteral("Segments:Length: + Relative");
    // As with the radius, the style selects the legacy key. Only the length depends on it; the
    // radial count below always goes to the absolute key.
    if (nStyle == 0 || nStyle == 1)
    {
        if (Copy(legacy, QStringLiteral("Segments:Relative length"), branch, strLengthRelative))
        {
            Zero(branch, strLengthAbsolute);
            Scale(branch, strLengthRelative, 0.04);
        }
        CopyProfile(legacy, QStringLiteral("Segments:Relative length"), branch, strLengthAbsolute);
    }
    else if (Copy(legacy, QStringLiteral("Segments:Absolute length"), branch, strLengthAbsolute))
    {
        SetRounding(branch, strLengthAbsolute);
        Zero(branch, strLengthRelative);
    }
    const QString strRadialAbsolute = QStringLiteral("Segments:Radial:Absolute");
    const QString strRadialRelative = QStringLiteral("Segments:Radial: + Relative");
    // There is no style for the radial count, so the relative form is simply cleared once the
    // absolute one has been filled.
    if (Copy(legacy, QStringLiteral("Segments:Radial"), branch, strRadialAbsolute))
        Zero(branch, strRadialRelative);
    SetRelativeForm(branch, strRadialRelative);
    SetRelativeForm(branch, strLengthRelative);

    UpgradeFlares(legacy, branch);

    const QString strRelax = QStringLiteral("Skin:Subdivision:Relax scale");
    // Halved like the displacement amount, and likewise only when a value was copied.
    if (Copy(legacy, QStringLiteral("Branch:Intersection:Relax scale"), branch, strRelax))
        Scale(branch, strRelax, 0.5);
    Zero(branch, QStringLiteral("Skin:Subdivision:Smooth"));
    const std::pair<const char*, const char*> aSpreads[] = {
        {"Branch:Intersection:Upper spread", "Skin:Subdivision:Upper spread"},
        {"Branch:Intersection:Lower spread", "Skin:Subdivision:Lower spread"}};
    for (const auto& [szLegacy, szBranch] : aSpreads)
    {
        const QString strTarget = QString::fromLatin1(szBranch);
        // A spread that could not be copied must be skipped, or the subtraction below would act on
        // the branch's own value.
        if (!Copy(legacy, QString::fromLatin1(szLegacy), branch, strTarget))
            continue;
        // The branch counts the spread from 0 where the legacy value counted from 1: 1.4 becomes
        // 0.4, and 0.7 would become -0.3 and is held at 0.
        const double dSpread = ReadNumber(branch, strTarget) - 1.0;
        SetNumber(branch, strTarget, dSpread < 0.0 ? 0.0 : dSpread);
    }

    CopyForceCurves(model, legacy, branch);
}

// Maps a legacy leaf generator onto a new one, largely key by key without scaling. The run is
// needed only for the cutout pairs, as no extra generators are made here.
void UpgradeLeafGenerator(CTreeModel& model, CGenerator& legacy, CGenerator& leaf, SLegacyUpgradeRun& run)
{
    // Rebuilds the leaf list, turning (mesh, material, value) rows into (material, value) rows,
    // and pairs the meshes as cutouts with the load flag set.
    CopyCutoutRows(model, legacy, QStringLiteral("Leaves:Type"), leaf, QStringLiteral("Leaves:Type"), true, run);
    Copy(legacy, QStringLiteral("Leaves:Size"), leaf, QStringLiteral("Leaves:Size"));
    CopyBool(legacy, QStringLiteral("Leaves:Flip"), leaf, QStringLiteral("Leaves:Flip"));
    CopyBool(legacy, QStringLiteral("Leaves:Use actual size"), leaf, QStringLiteral("Leaves:Use actual size"));
    CopyBool(legacy, QStringLiteral("Placement:Weld"), leaf, QStringLiteral("Leaves:Weld"));
    const std::pair<const char*, const char*> aCopies[] = {
        {"Meshes:Hang", "Local Orientation:Sky influence"},
        {"Meshes:Alignment", "Local Orientation:Align"},
        {"Meshes:Up rotation", "Final Adjustments:Up"},
        {"Meshes:Out rotation", "Final Adjustments:Out"},
        {"Meshes:Right rotation", "Final Adjustments:Right"},
        {"Lighting:Puffiness", "Lighting:Puffiness"},
        {"Lighting:Global smoothing", "Lighting:Parent Puffiness:Amount"}};
    for (const auto& [szLegacy, szLeaf] : aCopies)
        Copy(legacy, QString::fromLatin1(szLegacy), leaf, QString::fromLatin1(szLeaf));
    // The anchor is written even when no legacy smoothing was found, provided the leaf generator
    // has the key.
    SetInt(leaf, QStringLiteral("Lighting:Parent Puffiness:Anchor"), 2);
}

namespace
{
// Legacy key of a spine generator, of a subdivision generator, and the cap's key.
struct SCapRow
{
    // The two legacy columns are alternatives: CreateCap reads one of them for the whole table,
    // depending on where the cap comes from.
    const char* m_szSpine;
    const char* m_szSubDiv;
    const char* m_szCap;
};

// Each row is an unscaled copy. Settings that need an integer or a list copy, the displacement
// source and the materials, are handled separately in CreateCap.
constexpr SCapRow kaCapRows[] = {
    {"Segments:Cap", "Segments:Cap rings", "Segments:Rings"},
    {"Branch:Cap:Angle", "Texture Coordinates:Cap:Angle", "Cap:Angle"},
    {"Branch:Cap:Scale", "Texture Coordinates:Cap:Coverage", "Cap:Scale"},
    {"Branch:Cap:Offset", "Cap:Offset", "Cap:Offset"},
    {"Branch:Cap:Slope", "Cap:Slope", "Cap:Slope"},
    {"Branch:Cap:Border", "Cap:Lip", "Cap:Lip:Thickness"},
    {"Displacement:Cap:Amount", "Displacement:Cap:Amount", "Displacement:Amount"},
    {"Displacement:Cap:U offset", "Displacement:Cap:U offset", "Displacement:U offset"},
    {"Displacement:Cap:V offset", "Displacement:Cap:V offset", "Displacement:V offset"},
    {"Displacement:Cap:UV tile", "Displacement:Cap:UV tile", "Displacement:UV tile"},
    {"Displacement:Cap:Angle", "Displacement:Cap:Angle", "Displacement:Angle"},
};

// Shared by both cap makers. The new generator is linked under the branch first and then filled
// from the legacy one; null means that there was no template.
CGenerator* CreateCap(CTreeModel& model, CGenerator& legacy, CGenerator& branch, CNode* pCapTemplate,
                      SLegacyUpgradeRun& run, bool bFromSpine)
{
    CGenerator* pCap = CreateExtraGenerator(model, branch, pCapTemplate, run);
    if (pCap == nullptr)
        return nullptr;
    for (const SCapRow& row : kaCapRows)
    {
        // A key absent from either generator is passed over, so the cap keeps its template's value
        // for it.
        Copy(legacy, QString::fromLatin1(bFromSpine ? row.m_szSpine : row.m_szSubDiv), *pCap,
             QString::fromLatin1(row.m_szCap));
    }
    CopyInt(legacy, QStringLiteral("Displacement:Cap:Source"), *pCap, QStringLiteral("Displacement:Source"));
    const QString strMaterial = QStringLiteral("Cap:Material");
    CopyMultiProperty(legacy, QStringLiteral("Materials:Cap"), *pCap, strMaterial);
    // Comes after the material list was copied, because it fills only rows left without a real
    // material. The search starts from the branch and so looks among the children of the branch's
    // ancestors.
    FixFamilyMaterial(FindMulti(*pCap, strMaterial), FindFamilyCapMaterial(model, branch));
    return pCap;
}
} // namespace

// A spine generator has a switch for its cap, and off or missing means that no cap generator is
// made.
CGenerator* CreateCapFromSpine(CTreeModel& model, CGenerator& legacy, CGenerator& branch, CNode* pCapTemplate,
                               SLegacyUpgradeRun& run)
{
    if (!ReadBool(legacy, QStringLiteral("Geometry Types:Cap")))
        return nullptr;
    return CreateCap(model, legacy, branch, pCapTemplate, run, true);
}

// No switch is read here, so a subdivision generator gets a cap whenever there is a template.
CGenerator* CreateCapFromSubDiv(CTreeModel& model, CGenerator& legacy, CGenerator& branch, CNode* pCapTemplate,
                                SLegacyUpgradeRun& run)
{
    return CreateCap(model, legacy, branch, pCapTemplate, run, false);
}

// Makes a separate frond generator under the branch when the legacy switch is on. A null result
// leaves the model unchanged, as both early returns come before anything is filled in.
CGenerator* CreateFrondFromSpine(CTreeModel& model, CGenerator& legacy, CGenerator& branch, CNode* pFrondTemplate,
                                 SLegacyUpgradeRun& run)
{
    if (!ReadBool(legacy, QStringLiteral("Geometry Types:Frond")))
        return nullptr;
    CGenerator* pFrond = CreateExtraGenerator(model, branch, pFrondTemplate, run);
    if (pFrond == nullptr)
        return nullptr;
    const std::pair<const char*, const char*> aCopies[] = {
        {"Frond:Shape:Width", "Shape:Scale:Width"},
        {"Frond:Shape:Height", "Shape:Scale:Height"},
        {"Frond:Start", "Shape:Boundary:Start"},
        {"Frond:End", "Shape:Boundary:End"},
        {"Frond:Normals:Alignment", "Lighting:Alignment"},
        {"Frond:Normals:Spread", "Lighting:Spread"},
        {"Segments:Frond shape", "Segments:Width:Absolute"}};
    for (const auto& [szLegacy, szFrond] : aCopies)
        Copy(legacy, QString::fromLatin1(szLegacy), *pFrond, QString::fromLatin1(szFrond));
    // The roll is shifted down by one, so 1.25 becomes 0.25. Without a copied value the template's
    // roll must stay unshifted.
    if (Copy(legacy, QStringLiteral("Frond:Roll"), *pFrond, QStringLiteral("Shape:Roll")))
        Offset(*pFrond, QStringLiteral("Shape:Roll"), -1.0);
    // The legacy segment count went to the absolute key above, so the relative part is cleared,
    // even if that copy found nothing.
    SetNumber(*pFrond, QStringLiteral("Segments:Width: + Relative"), 0.0);

    const QString strMaterial = QStringLiteral("Material:Frond");
    // Shares the cutout sets of the run with the leaves, so a material or mesh paired there is not
    // paired again. The load flag is off here, unlike for leaves.
    CopyCutoutRows(model, legacy, QStringLiteral("Materials:Frond"), *pFrond, strMaterial, false, run);
    // If all legacy rows were dropped for lack of a mesh or material, the list is empty now and
    // receives one row with the family material, if there is one.
    FixFamilyMaterial(FindMulti(*pFrond, strMaterial), FindFamilyFrondMaterial(model, branch));
    return pFrond;
}

// The key is the one CreateCap fills, so caps made earlier in the same upgrade can supply the
// material for later ones.
std::int32_t FindFamilyCapMaterial(const CTreeModel& model, const CGenerator& generator)
{
    return FindFamilyMaterial(model, generator, QStringLiteral("Cap:Material"));
}

// Looks for the list that CreateFrondFromSpine fills, in the same way as for caps; 0 when no
// relative has a real material.
std::int32_t FindFamilyFrondMaterial(const CTreeModel& model, const CGenerator& generator)
{
    return FindFamilyMaterial(model, generator, QStringLiteral("Material:Frond"));
}
