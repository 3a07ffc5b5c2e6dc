/*
 * Saves the model's own settings as child elements of the current XML element and loads them back:
 * timeline state, season labels, two curves, compute settings and atlas adjustments. WriteExtraXml
 * and ReadExtraXml are tied together by the element and attribute names alone, so a name changed
 * in one has to change in the other. Both walk a cursor held by the XML interface: a child that
 * was begun or entered must be left with ExitChild before the next sibling element is handled.
 * Loading overwrites the members in place and ends by asking for a full rebuild.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelMasterXMLInterface.h"

#include <QByteArray>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Stands for a missing playback rate: no typed rate can be these four characters.
const char* const kpMissingPlaybackFPS = "@@@@";

// QString::toStdString encodes as UTF-8 whatever the system locale is, so names with accents or
// non-Latin letters come back unchanged through FromUtf8.
std::string FileDataToUtf8(const QString& strText)
{
    return strText.toStdString();
}

QString FromUtf8(const std::string& strText)
{
    return QString::fromStdString(strText);
}

// A null curve still leaves an empty element behind, because the element is begun before the
// pointer is tested.
void WriteCurve(ZelMasterXMLInterface& xml, const char* pElement, const CSplineProperty* pCurve)
{
    if (!xml.BeginChild(pElement))
        return;
    if (pCurve != nullptr)
        pCurve->WriteXml(xml);
    xml.ExitChild();
}

// The pointer is tested before EnterChild so that a null curve never moves the cursor into an
// element that nobody would leave. A missing element leaves the curve as it is.
void ReadCurve(ZelMasterXMLInterface& xml, const char* pElement, CSplineProperty* pCurve)
{
    if (pCurve == nullptr || !xml.EnterChild(pElement))
        return;
    pCurve->ReadXml(xml);
    xml.ExitChild();
    // The read lets a refresh of the model that the curve asked for run now.
    (void)pCurve->GetReal();
}
} // namespace

void CTreeModel::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    const STimelineData& t = m_sTimelineData;
    xml.SetChildBool("m_sTimelineData.m_bGrowth", t.m_bGrowth);
    xml.SetChildFloat("m_sTimelineData.m_fBranchRate", t.m_fBranchRate);
    xml.SetChildFloat("m_sTimelineData.m_fLeafRate", t.m_fLeafRate);
    xml.SetChildFloat("m_sTimelineData.m_fBranchRateGUI", t.m_fBranchRateGUI);
    xml.SetChildFloat("m_sTimelineData.m_fLeafRateGUI", t.m_fLeafRateGUI);
    // The frame counters are unsigned in the model but go through the file as int; ReadExtraXml
    // casts them back to 32 bits unsigned.
    xml.SetChildInt("m_sTimelineData.m_uiEndFrame", int(t.m_uiEndFrame));
    xml.SetChildInt("m_sTimelineData.m_uiCurrentFrame", int(t.m_uiCurrentFrame));
    xml.SetChildFloat("m_sTimelineData.m_fSeason", t.m_fSeason);
    xml.SetChildBool("m_sTimelineData.m_bSeasonShowDroppedLeaves", t.m_bSeasonShowDroppedLeaves);
    xml.SetChildBool("m_sTimelineData.m_bForces", t.m_bForces);
    xml.SetChildInt("m_sTimelineData.m_nForceIterations", t.m_nForceIterations);
    xml.SetChildBool("m_sTimelineData.m_bWind", t.m_bWind);
    xml.SetChildString("m_sTimelineData.m_strPlaybackFPS", FileDataToUtf8(t.m_strPlaybackFPS));

    // The element is written even with no labels, and that matters on loading: an empty element
    // clears the model's list, while an absent one keeps it.
    if (xml.BeginChild("SeasonLabels"))
    {
        for (const SSeasonLabel& label : t.m_aSeasonLabels)
        {
            // A label that could not be begun has not moved the cursor, so the loop goes on
            // without ExitChild.
            if (!xml.BeginChild("Label"))
                continue;
            xml.SetAttributeString("Name", FileDataToUtf8(label.Name));
            xml.SetAttributeFloat("Position", label.Position);
            xml.ExitChild();
        }
        xml.ExitChild();
    }

    xml.SetChildInt("m_eCollisionQuality", m_eCollisionQuality);
    xml.SetChildBool("m_bShadePruning", m_bShadePruning);

    WriteCurve(xml, "GrowthCurve", m_pGrowthCurve);
    WriteCurve(xml, "WindCurve", m_pWindStrengthCurve);

    xml.SetChildFloat("resolution", m_fResolution);
    xml.SetChildFloat("clusterplanescale", m_fClusterPlaneScale);
    xml.SetChildBool("m_bSphericalTests", m_bSphericalTests);
    xml.SetChildBool("m_bComputeVertexColors", m_bComputeVertexColors);
    xml.SetChildInt("m_eComputeStyle", m_eComputeStyle);

    if (xml.BeginChild("AtlasAdjustments"))
    {
        // Names in the byte order of their UTF-8 form, which is how the file sorts them.
        std::vector<std::pair<QByteArray, const std::array<float, 5>*>> aEntries;
        aEntries.reserve(m_mapAtlasAdjustments.size());
        // Each entry owns its UTF-8 name but only points at the five floats inside the map, so the
        // map must not change until the loop below has written them.
        for (const auto& [strName, afValues] : m_mapAtlasAdjustments)
            aEntries.emplace_back(strName.toUtf8(), &afValues);
        // Byte order differs from QString's order, which compares UTF-16 units. U+FF21 (bytes EF
        // BC A1) comes before U+1F600 (F0 9F 98 80) here, but QString puts it after, since FF21 is
        // greater than the surrogate D83D.
        std::stable_sort(aEntries.begin(), aEntries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [baName, pValues] : aEntries)
        {
            if (!xml.BeginChild("Adjustment"))
                continue;
            // The array order is X, Y, ScaleX, ScaleY, Rotation; the reader fills it by position,
            // so both sides must keep that order.
            xml.SetAttributeString("Name", baName.toStdString());
            xml.SetAttributeFloat("X", (*pValues)[0]);
            xml.SetAttributeFloat("Y", (*pValues)[1]);
            xml.SetAttributeFloat("ScaleX", (*pValues)[2]);
            xml.SetAttributeFloat("ScaleY", (*pValues)[3]);
            xml.SetAttributeFloat("Rotation", (*pValues)[4]);
            xml.ExitChild();
        }
        xml.ExitChild();
    }
}

// The exceptions to the rule below are the playback rate, the forces switch, shade pruning and the
// atlas adjustments, which do not fall back to the model's present state.
void CTreeModel::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    // A missing element keeps the value the model has.
    STimelineData& t = m_sTimelineData;
    t.m_bGrowth = xml.GetChildBool("m_sTimelineData.m_bGrowth", t.m_bGrowth);
    t.m_fBranchRate = xml.GetChildFloat("m_sTimelineData.m_fBranchRate", t.m_fBranchRate);
    t.m_fLeafRate = xml.GetChildFloat("m_sTimelineData.m_fLeafRate", t.m_fLeafRate);
    t.m_fBranchRateGUI = xml.GetChildFloat("m_sTimelineData.m_fBranchRateGUI", t.m_fBranchRateGUI);
    t.m_fLeafRateGUI = xml.GetChildFloat("m_sTimelineData.m_fLeafRateGUI", t.m_fLeafRateGUI);
    t.m_uiEndFrame = std::uint32_t(xml.GetChildInt("m_sTimelineData.m_uiEndFrame", int(t.m_uiEndFrame)));
    t.m_uiCurrentFrame = std::uint32_t(xml.GetChildInt("m_sTimelineData.m_uiCurrentFrame", int(t.m_uiCurrentFrame)));
    t.m_fSeason = xml.GetChildFloat("m_sTimelineData.m_fSeason", t.m_fSeason);
    t.m_bSeasonShowDroppedLeaves =
        xml.GetChildBool("m_sTimelineData.m_bSeasonShowDroppedLeaves", t.m_bSeasonShowDroppedLeaves);
    t.m_bForces = xml.GetChildBool("m_sTimelineData.m_bForces", t.m_bForces);
    t.m_nForceIterations = xml.GetChildInt("m_sTimelineData.m_nForceIterations", t.m_nForceIterations);
    t.m_bWind = xml.GetChildBool("m_sTimelineData.m_bWind", t.m_bWind);

    // A file without a rate leaves the rate empty rather than keeping the current one.
    const std::string strFPS = xml.GetChildString("m_sTimelineData.m_strPlaybackFPS", kpMissingPlaybackFPS);
    t.m_strPlaybackFPS = strFPS == kpMissingPlaybackFPS ? QString() : FromUtf8(strFPS);

    // Forces never follow the timeline after loading.
    t.m_bForces = false;

    if (xml.EnterChild("SeasonLabels"))
    {
        // Cleared only once the element is found, so labels from the file replace the present ones
        // instead of adding to them.
        t.m_aSeasonLabels.clear();
        if (xml.EnterChild("Label"))
        {
            do
            {
                // In a do-while loop, continue jumps to the NextSibling test, so an element of
                // another name is passed over and the walk goes on.
                if (!xml.IsName("Label"))
                    continue;
                SSeasonLabel label;
                label.Position = xml.GetAttributeFloat("Position", 0.0f);
                label.Name = FromUtf8(xml.GetAttributeString("Name", "New"));
                t.m_aSeasonLabels.append(label);
            } while (xml.NextSibling());
            // Leaves the label level; the ExitChild after it leaves SeasonLabels. With no label
            // inside, only the outer one runs.
            xml.ExitChild();
        }
        xml.ExitChild();
    }

    m_eCollisionQuality = xml.GetChildInt("m_eCollisionQuality", m_eCollisionQuality);
    // Falls back to false, not to the current value, so a file without this element turns shade
    // pruning off.
    m_bShadePruning = xml.GetChildBool("m_bShadePruning", false);

    ReadCurve(xml, "GrowthCurve", m_pGrowthCurve);
    ReadCurve(xml, "WindCurve", m_pWindStrengthCurve);

    m_fResolution = xml.GetChildFloat("resolution", m_fResolution);
    m_fClusterPlaneScale = xml.GetChildFloat("clusterplanescale", m_fClusterPlaneScale);
    m_bSphericalTests = xml.GetChildBool("m_bSphericalTests", m_bSphericalTests);
    m_bComputeVertexColors = xml.GetChildBool("m_bComputeVertexColors", m_bComputeVertexColors);
    m_eComputeStyle = xml.GetChildInt("m_eComputeStyle", m_eComputeStyle);

    // Cleared before the element is looked for, unlike the season labels: a file without
    // adjustments leaves the model with none.
    m_mapAtlasAdjustments.clear();
    if (xml.EnterChild("AtlasAdjustments"))
    {
        if (xml.EnterFirstChild())
        {
            do
            {
                if (!xml.IsName("Adjustment"))
                    continue;
                const QString strName = FromUtf8(xml.GetAttributeString("Name", ""));
                // The name is the map key, so an entry with an empty one is dropped. Attributes
                // missing from a kept entry read as zero offset, scale 1 and no rotation.
                if (strName.isEmpty())
                    continue;
                // A later entry of the same name replaces an earlier one.
                m_mapAtlasAdjustments[strName] = {
                    xml.GetAttributeFloat("X", 0.0f),      xml.GetAttributeFloat("Y", 0.0f),
                    xml.GetAttributeFloat("ScaleX", 1.0f), xml.GetAttributeFloat("ScaleY", 1.0f),
                    xml.GetAttributeFloat("Rotation", 0.0f),
                };
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }

    // Set whatever was found, since any of the values above may affect geometry that is already
    // computed.
    m_bRebuildAll = true;
}
