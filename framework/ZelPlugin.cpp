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

QList<std::uint32_t>& ZelPlugin::Reserved31()
{
    static QList<std::uint32_t> s_anShared;
    return s_anShared;
}

void ZelPlugin::Reserved32()
{
}

void ZelPlugin::Reserved33()
{
}

void ZelPlugin::Reserved34()
{
}

void ZelPlugin::Reserved35()
{
}
