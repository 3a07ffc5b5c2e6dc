/*
 * Carries export settings between the option properties and an SExportOptions record, in both
 * directions. Gathering starts from the defaults for the game or VFX target and overlays the
 * properties that are shown and enabled, so a hidden option reaches the exporter with its default.
 * Applying walks the same option numbers the other way. The usage record is built on a fresh
 * gather, so it describes what an export would use.
 */
#include "export/CCombinedExportOptions.h"

#include "export/ExportOptionKeys.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"

void CCombinedExportOptions::ResetOptions(SExportOptions& sOptions, bool bGame)
{
    sOptions = ExportOptionKeys::DefaultOptions(bGame);
}

void CCombinedExportOptions::GatherOptions(SExportOptions& sOptions) const
{
    ResetOptions(sOptions, m_bGame);
    for (int nNumber = 0; nNumber < ExportOptionKeys::kOptionCount; ++nNumber)
    {
        ZelProperty* pProperty = m_apOptions[std::size_t(nNumber)];
        // Option 13 has no field set from its property here: the four channel sources come from
        // m_anChannels after the loop. The shown and enabled tests leave the default in place for
        // the rest.
        if (nNumber == 13 || m_setShown.count(nNumber) == 0 || !pProperty->IsEnabled())
            continue;
        const ExportOptionKeys::SOption option = ExportOptionKeys::Option(nNumber, m_bGame);
        // An option carried as a name goes in as text whatever its property type, so this test has
        // to come before the switch.
        if (option.m_bCarriedAsName || pProperty->GetType() == PT_STRING)
        {
            ExportOptionKeys::SetField(nNumber, sOptions, GetOptionText(nNumber));
            continue;
        }
        switch (pProperty->GetType())
        {
        case PT_BOOLEAN:
            ExportOptionKeys::SetField(nNumber, sOptions, pProperty->GetBool());
            break;
        case PT_INTEGER:
            ExportOptionKeys::SetField(nNumber, sOptions, int(pProperty->GetInt()));
            break;
        case PT_REAL:
            ExportOptionKeys::SetField(nNumber, sOptions, pProperty->GetFloat());
            break;
        default:
            break;
        }
    }
    sOptions.m_bGameExport = m_bGame;
    sOptions.m_bAtlasMaterials = m_bGame;
    sOptions.m_eVertexColorRed = m_anChannels[0];
    sOptions.m_eVertexColorGreen = m_anChannels[1];
    sOptions.m_eVertexColorBlue = m_anChannels[2];
    sOptions.m_eVertexColorAlpha = m_anChannels[3];
    // The first tree stands for all of them. With an end frame of 120 at 30 frames per second the
    // length becomes 4; without a tree the gathered values stay.
    CTreeModel* pFirst = m_apTrees.empty() ? nullptr : m_apTrees.front();
    if (pFirst == nullptr)
        return;
    // The timeline sets the length of growth and of wind that follows it.
    if (sOptions.m_bAnimationGrowth || (sOptions.m_bAnimationWind && sOptions.m_eAnimationWindStrengthFrom == 2))
        sOptions.m_fAnimationLength = float(pFirst->GetTimelineData().m_uiEndFrame) / sOptions.m_fAnimationFps;
    if (sOptions.m_eAnimationWindStrengthFrom == 0)
    {
        bool bAnimated = false;
        sOptions.m_fAnimationWindStrength = pFirst->GetSettledWindStrength(bAnimated);
    }
}

void CCombinedExportOptions::ApplyOptions(const SExportOptions& sOptions)
{
    // Shown or not, each number is set from the record; the channels follow as one group.
    for (int nNumber = 0; nNumber < ExportOptionKeys::kOptionCount; ++nNumber)
        SetOptionFromRecord(nNumber, sOptions);
    SetChannels({sOptions.m_eVertexColorRed, sOptions.m_eVertexColorGreen, sOptions.m_eVertexColorBlue,
                 sOptions.m_eVertexColorAlpha});
    VertexColorChanged();
}

void CCombinedExportOptions::FillUsageRecord(UsageRecord& mapRecord) const
{
    SExportOptions sOptions;
    GatherOptions(sOptions);
    mapRecord["Type"] = m_bGame ? "Game" : "VFX";
    mapRecord["Filetype"] = m_strFileType.toStdString();
    if (m_setShown.count(13) != 0)
        mapRecord["VertexColor"] = m_apOptions[13]->GetString().toStdString();
    for (int nNumber = 0; nNumber < ExportOptionKeys::kOptionCount; ++nNumber)
    {
        // Option 13 was recorded above under its own key; 14 and 47 are left out of the record.
        if (nNumber == 13 || nNumber == 14 || nNumber == 47)
            continue;
        ZelProperty* pProperty = m_apOptions[std::size_t(nNumber)];
        if (m_setShown.count(nNumber) == 0 || !pProperty->IsEnabled())
            continue;
        const ExportOptionKeys::SOption option = ExportOptionKeys::Option(nNumber, m_bGame);
        // Enumerated properties are recorded by their name, the others by the text of the gathered
        // value.
        const QString strValue = pProperty->HasEnumNames() ? pProperty->GetEnumName()
                                                           : ExportOptionKeys::ValueText(nNumber, sOptions, m_bGame);
        mapRecord[option.m_strKey.toStdString()] = strValue.toStdString();
    }
}
