/*
 * Passes the generator's extra XML through to ZelInput in both directions.
 */
#include "model/CGenerator.h"

void CGenerator::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    ZelInput::WriteExtraXml(xml);
}

void CGenerator::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    ZelInput::ReadExtraXml(xml);
}
