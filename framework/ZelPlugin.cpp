#include "framework/ZelPlugin.h"

ZelPlugin::~ZelPlugin() = default;

QString ZelPlugin::GetTypeName() const
{
    return GetTypeKey();
}

QString ZelPlugin::GetHelpFile() const
{
    return QString();
}

bool ZelPlugin::IsAnimating()
{
    return false;
}

void ZelPlugin::WriteExtraXml(ZelMasterXMLInterface& xml)
{
}

void ZelPlugin::ReadExtraXml(ZelMasterXMLInterface& xml)
{
}
