#include "nodes/CNode.h"

void CNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    ZelDisplayObject::WriteExtraXml(xml);
}

void CNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    ZelDisplayObject::ReadExtraXml(xml);
}
