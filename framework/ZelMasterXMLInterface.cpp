#include "framework/ZelMasterXMLInterface.h"

#include "framework/ZelXMLInterfaceDef.h"

#include <QByteArray>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <sstream>

namespace
{

// Names are compared as ASCII, whatever the process locale.
bool EqualIgnoringCase(const char* pA, const char* pB)
{
    for (;; ++pA, ++pB)
    {
        char chA = *pA;
        char chB = *pB;
        if (chA >= 'A' && chA <= 'Z')
            chA = char(chA - 'A' + 'a');
        if (chB >= 'A' && chB <= 'Z')
            chB = char(chB - 'A' + 'a');
        if (chA != chB)
            return false;
        if (chA == 0)
            return true;
    }
}

// to_chars formats as printf does in the "C" locale: "%.*g" at the given precision.
std::string FormatReal(double dValue, int nPrecision)
{
    char achText[64];
    const std::to_chars_result result =
        std::to_chars(achText, achText + sizeof(achText), dValue, std::chars_format::general, nPrecision);
    return std::string(achText, result.ptr);
}

std::string FormatInt(int nValue)
{
    char achText[16];
    const std::to_chars_result result = std::to_chars(achText, achText + sizeof(achText), nValue);
    return std::string(achText, result.ptr);
}

// strtod reads the decimal point of the process locale, which Qt sets from the user's settings.
double ParseReal(const char* pText)
{
#ifdef _WIN32
    static const _locale_t cLocale = _create_locale(LC_ALL, "C");
    return _strtod_l(pText, nullptr, cLocale);
#else
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(pText, nullptr, cLocale);
#endif
}

bool ParseBool(const char* pText)
{
    return EqualIgnoringCase(pText, "true");
}

const char* BoolText(bool bValue)
{
    return bValue ? "true" : "false";
}

class StringXmlWriter : public pugi::xml_writer
{
public:
    explicit StringXmlWriter(std::string& strOut) : m_strOut(strOut) {}
    void write(const void* pData, size_t nSize) override { m_strOut.append(static_cast<const char*>(pData), nSize); }

private:
    std::string& m_strOut;
};

bool AppendChildText(ZelXMLInterfaceDef& def, const char* pName, const char* pText)
{
    if (!def.HasDocument() || pName == nullptr)
        return false;
    pugi::xml_node child = def.m_cursor.append_child(pName);
    return child && child.text().set(pText ? pText : "");
}

bool AppendAttribute(ZelXMLInterfaceDef& def, const char* pName, const char* pText)
{
    if (!def.HasDocument() || pName == nullptr)
        return false;
    pugi::xml_attribute attribute = def.m_cursor.append_attribute(pName);
    return attribute && attribute.set_value(pText ? pText : "");
}

pugi::xml_node FindChild(const ZelXMLInterfaceDef& def, const char* pName)
{
    if (!def.HasDocument() || pName == nullptr)
        return pugi::xml_node();
    return def.m_cursor.child(pName);
}

pugi::xml_attribute FindAttribute(const ZelXMLInterfaceDef& def, const char* pName)
{
    if (!def.HasDocument() || pName == nullptr)
        return pugi::xml_attribute();
    return def.m_cursor.attribute(pName);
}

} // namespace

ZelMasterXMLInterface::ZelMasterXMLInterface() = default;

ZelMasterXMLInterface::~ZelMasterXMLInterface() = default;

// Document

void ZelMasterXMLInterface::NewDocument(const char* pRootName, const char* pComment)
{
    ZelXMLInterfaceDef& def = *m_pDef;
    def.Reset();
    pugi::xml_node declaration = def.m_document.prepend_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    declaration.append_attribute("standalone").set_value("no");
    if (pComment != nullptr && *pComment != 0)
        def.m_document.append_child(pugi::node_comment).set_value(pComment);
    def.m_root = def.m_cursor = def.m_document.append_child(pRootName ? pRootName : "");
}

void ZelMasterXMLInterface::NewDocument(const std::string& strRootName, const std::string& strComment)
{
    NewDocument(strRootName.c_str(), strComment.c_str());
}

bool ZelMasterXMLInterface::LoadFromString(const char* pText)
{
    if (pText == nullptr)
    {
        m_pDef->Reset();
        return false;
    }
    return bool(m_pDef->Parse(pText, std::strlen(pText)));
}

bool ZelMasterXMLInterface::LoadFromString(const std::string& strText)
{
    return LoadFromString(strText.c_str());
}

bool ZelMasterXMLInterface::LoadFromCompressedBuffer(const uint8_t* pBytes, size_t nLength)
{
    m_pDef->Reset();
    if (pBytes == nullptr || nLength < 4)
        return false;
    // The leading length sizes qUncompress's allocation; deflate never expands data more than
    // 1032-fold, so a larger claim is damage and must not reserve gigabytes.
    const uint64_t nClaimed =
        (uint64_t(pBytes[0]) << 24) | (uint64_t(pBytes[1]) << 16) | (uint64_t(pBytes[2]) << 8) | pBytes[3];
    if (nClaimed > uint64_t(nLength) * 1032)
        return false;
    const QByteArray text = qUncompress(pBytes, qsizetype(nLength));
    if (text.isEmpty())
        return false;
    return bool(m_pDef->Parse(text.constData(), size_t(text.size())));
}

std::string ZelMasterXMLInterface::SaveToString() const
{
    std::string strText;
    if (!m_pDef->HasDocument())
        return strText;
    StringXmlWriter writer(strText);
    m_pDef->Serialize(writer);
    return strText;
}

uint8_t* ZelMasterXMLInterface::SaveToCompressedBuffer(size_t& nLength, int nCompressionLevel) const
{
    nLength = 0;
    std::string strText;
    StringXmlWriter writer(strText);
    m_pDef->Serialize(writer);
    const QByteArray compressed =
        qCompress(reinterpret_cast<const uchar*>(strText.data()), qsizetype(strText.size()), nCompressionLevel);
    if (compressed.isEmpty())
        return nullptr;
    uint8_t* pBlock = new uint8_t[size_t(compressed.size())];
    std::memcpy(pBlock, compressed.constData(), size_t(compressed.size()));
    nLength = size_t(compressed.size());
    return pBlock;
}

void ZelMasterXMLInterface::Clear()
{
    m_pDef->Reset();
}

bool ZelMasterXMLInterface::IsValid() const
{
    return m_pDef->HasDocument();
}

void ZelMasterXMLInterface::SetTextInElements(bool bTextInElements)
{
    m_pDef->m_bTextInElements = bTextInElements;
}

// Cursor

bool ZelMasterXMLInterface::BeginChild(const char* pName)
{
    ZelXMLInterfaceDef& def = *m_pDef;
    if (!def.HasDocument() || pName == nullptr)
        return false;
    const pugi::xml_node child = def.m_cursor.append_child(pName);
    if (!child)
        return false;
    def.m_cursor = child;
    return true;
}

bool ZelMasterXMLInterface::BeginChild(const std::string& strName)
{
    return BeginChild(strName.c_str());
}

bool ZelMasterXMLInterface::EnterChild(const char* pName)
{
    const pugi::xml_node child = FindChild(*m_pDef, pName);
    if (!child)
        return false;
    m_pDef->m_cursor = child;
    return true;
}

bool ZelMasterXMLInterface::EnterChild(const std::string& strName)
{
    return EnterChild(strName.c_str());
}

bool ZelMasterXMLInterface::EnterFirstChild()
{
    ZelXMLInterfaceDef& def = *m_pDef;
    if (!def.HasDocument())
        return false;
    const pugi::xml_node child = def.m_cursor.first_child();
    if (!child)
        return false;
    def.m_cursor = child;
    return true;
}

bool ZelMasterXMLInterface::NextSibling()
{
    ZelXMLInterfaceDef& def = *m_pDef;
    // The siblings of the stop element lie outside what the reader may visit.
    if (!def.HasDocument() || def.m_cursor == def.StopNode())
        return false;
    const pugi::xml_node sibling = def.m_cursor.next_sibling();
    if (!sibling)
        return false;
    def.m_cursor = sibling;
    return true;
}

bool ZelMasterXMLInterface::ExitChild()
{
    ZelXMLInterfaceDef& def = *m_pDef;
    if (!def.HasDocument() || def.m_cursor == def.StopNode())
        return false;
    const pugi::xml_node parent = def.m_cursor.parent();
    if (!parent || parent.type() != pugi::node_element)
        return false;
    def.m_cursor = parent;
    return true;
}

bool ZelMasterXMLInterface::GoToRoot()
{
    ZelXMLInterfaceDef& def = *m_pDef;
    if (!def.HasDocument())
        return false;
    def.m_cursor = def.StopNode();
    return true;
}

bool ZelMasterXMLInterface::SetSubRoot()
{
    ZelXMLInterfaceDef& def = *m_pDef;
    if (!def.HasDocument() || def.m_subRoot || def.m_cursor.type() != pugi::node_element)
        return false;
    def.m_subRoot = def.m_cursor;
    return true;
}

bool ZelMasterXMLInterface::ClearSubRoot()
{
    ZelXMLInterfaceDef& def = *m_pDef;
    if (!def.HasDocument() || !def.m_subRoot)
        return false;
    def.m_cursor = def.m_subRoot;
    def.m_subRoot = pugi::xml_node();
    return true;
}

int ZelMasterXMLInterface::CountChildren(const char* pName) const
{
    const ZelXMLInterfaceDef& def = *m_pDef;
    if (!def.HasDocument() || pName == nullptr)
        return 0;
    int nCount = 0;
    for (const pugi::xml_node child : def.m_cursor.children())
        if (EqualIgnoringCase(child.name(), pName))
            ++nCount;
    return nCount;
}

int ZelMasterXMLInterface::CountChildren(const std::string& strName) const
{
    return CountChildren(strName.c_str());
}

std::string ZelMasterXMLInterface::GetName() const
{
    return m_pDef->HasDocument() ? std::string(m_pDef->m_cursor.name()) : std::string();
}

bool ZelMasterXMLInterface::IsName(const char* pName) const
{
    return m_pDef->HasDocument() && pName != nullptr && EqualIgnoringCase(m_pDef->m_cursor.name(), pName);
}

bool ZelMasterXMLInterface::IsName(const std::string& strName) const
{
    return IsName(strName.c_str());
}

std::string ZelMasterXMLInterface::GetRootName() const
{
    return m_pDef->HasDocument() ? std::string(m_pDef->StopNode().name()) : std::string();
}

std::string ZelMasterXMLInterface::GetText() const
{
    return m_pDef->HasDocument() ? std::string(m_pDef->m_cursor.text().get()) : std::string();
}

std::string ZelMasterXMLInterface::ElementToString() const
{
    if (!m_pDef->HasDocument())
        return std::string();
    std::ostringstream stream;
    m_pDef->m_cursor.print(stream, "", pugi::format_raw);
    return stream.str();
}

bool ZelMasterXMLInterface::AppendElementFromString(const std::string& strText)
{
    ZelXMLInterfaceDef& def = *m_pDef;
    if (!def.HasDocument())
        return false;
    pugi::xml_document fragment;
    if (!fragment.load_buffer(strText.data(), strText.size(), pugi::parse_default, pugi::encoding_utf8))
        return false;
    const pugi::xml_node element = fragment.first_child();
    if (element.type() != pugi::node_element || element.next_sibling())
        return false;
    return bool(def.m_cursor.append_copy(element));
}

// Child values

bool ZelMasterXMLInterface::SetChildBool(const char* pName, bool bValue)
{
    return AppendChildText(*m_pDef, pName, BoolText(bValue));
}

bool ZelMasterXMLInterface::SetChildBool(const std::string& strName, bool bValue)
{
    return SetChildBool(strName.c_str(), bValue);
}

bool ZelMasterXMLInterface::SetChildInt(const char* pName, int nValue)
{
    return AppendChildText(*m_pDef, pName, FormatInt(nValue).c_str());
}

bool ZelMasterXMLInterface::SetChildInt(const std::string& strName, int nValue)
{
    return SetChildInt(strName.c_str(), nValue);
}

bool ZelMasterXMLInterface::SetChildFloat(const char* pName, float fValue)
{
    // Nine significant digits give back the same float.
    return AppendChildText(*m_pDef, pName, FormatReal(double(fValue), 9).c_str());
}

bool ZelMasterXMLInterface::SetChildFloat(const std::string& strName, float fValue)
{
    return SetChildFloat(strName.c_str(), fValue);
}

bool ZelMasterXMLInterface::SetChildDouble(const char* pName, double dValue)
{
    return AppendChildText(*m_pDef, pName, FormatReal(dValue, 17).c_str());
}

bool ZelMasterXMLInterface::SetChildDouble(const std::string& strName, double dValue)
{
    return SetChildDouble(strName.c_str(), dValue);
}

bool ZelMasterXMLInterface::SetChildString(const char* pName, const char* pValue)
{
    return AppendChildText(*m_pDef, pName, pValue);
}

bool ZelMasterXMLInterface::SetChildString(const std::string& strName, const std::string& strValue)
{
    return SetChildString(strName.c_str(), strValue.c_str());
}

bool ZelMasterXMLInterface::SetChildBinary(const char* pName, const void* pBytes, size_t nLength)
{
    if (pBytes == nullptr && nLength != 0)
        return false;
    std::string strText;
    Base64Encode(pBytes, nLength, strText);
    return AppendChildText(*m_pDef, pName, strText.c_str());
}

bool ZelMasterXMLInterface::SetChildBinary(const std::string& strName, const void* pBytes, size_t nLength)
{
    return SetChildBinary(strName.c_str(), pBytes, nLength);
}

bool ZelMasterXMLInterface::GetChildBool(const char* pName, bool bDefault) const
{
    const pugi::xml_node child = FindChild(*m_pDef, pName);
    return child ? ParseBool(child.text().get()) : bDefault;
}

bool ZelMasterXMLInterface::GetChildBool(const std::string& strName, bool bDefault) const
{
    return GetChildBool(strName.c_str(), bDefault);
}

int ZelMasterXMLInterface::GetChildInt(const char* pName, int nDefault) const
{
    const pugi::xml_node child = FindChild(*m_pDef, pName);
    // A present element without text reads as 0, not as the default.
    return child ? child.text().as_int(0) : nDefault;
}

int ZelMasterXMLInterface::GetChildInt(const std::string& strName, int nDefault) const
{
    return GetChildInt(strName.c_str(), nDefault);
}

float ZelMasterXMLInterface::GetChildFloat(const char* pName, float fDefault) const
{
    const pugi::xml_node child = FindChild(*m_pDef, pName);
    return child ? float(ParseReal(child.text().get())) : fDefault;
}

float ZelMasterXMLInterface::GetChildFloat(const std::string& strName, float fDefault) const
{
    return GetChildFloat(strName.c_str(), fDefault);
}

double ZelMasterXMLInterface::GetChildDouble(const char* pName, double dDefault) const
{
    const pugi::xml_node child = FindChild(*m_pDef, pName);
    return child ? ParseReal(child.text().get()) : dDefault;
}

double ZelMasterXMLInterface::GetChildDouble(const std::string& strName, double dDefault) const
{
    return GetChildDouble(strName.c_str(), dDefault);
}

std::string ZelMasterXMLInterface::GetChildString(const char* pName, const char* pDefault) const
{
    const pugi::xml_node child = FindChild(*m_pDef, pName);
    if (child)
        return child.text().get();
    return pDefault ? pDefault : "";
}

std::string ZelMasterXMLInterface::GetChildString(const std::string& strName, const std::string& strDefault) const
{
    const pugi::xml_node child = FindChild(*m_pDef, strName.c_str());
    return child ? std::string(child.text().get()) : strDefault;
}

bool ZelMasterXMLInterface::GetChildBinary(const char* pName, void* pBuffer, size_t nLength) const
{
    const pugi::xml_node child = FindChild(*m_pDef, pName);
    if (!child || (pBuffer == nullptr && nLength != 0))
        return false;
    return Base64Decode(child.text().get(), pBuffer, nLength);
}

bool ZelMasterXMLInterface::GetChildBinary(const std::string& strName, void* pBuffer, size_t nLength) const
{
    return GetChildBinary(strName.c_str(), pBuffer, nLength);
}

// Attributes

bool ZelMasterXMLInterface::SetAttributeBool(const char* pName, bool bValue)
{
    return AppendAttribute(*m_pDef, pName, BoolText(bValue));
}

bool ZelMasterXMLInterface::SetAttributeBool(const std::string& strName, bool bValue)
{
    return SetAttributeBool(strName.c_str(), bValue);
}

bool ZelMasterXMLInterface::SetAttributeInt(const char* pName, int nValue)
{
    return AppendAttribute(*m_pDef, pName, FormatInt(nValue).c_str());
}

bool ZelMasterXMLInterface::SetAttributeInt(const std::string& strName, int nValue)
{
    return SetAttributeInt(strName.c_str(), nValue);
}

bool ZelMasterXMLInterface::SetAttributeFloat(const char* pName, float fValue)
{
    return AppendAttribute(*m_pDef, pName, FormatReal(double(fValue), 9).c_str());
}

bool ZelMasterXMLInterface::SetAttributeFloat(const std::string& strName, float fValue)
{
    return SetAttributeFloat(strName.c_str(), fValue);
}

bool ZelMasterXMLInterface::SetAttributeString(const char* pName, const char* pValue)
{
    return AppendAttribute(*m_pDef, pName, pValue);
}

bool ZelMasterXMLInterface::SetAttributeString(const std::string& strName, const std::string& strValue)
{
    return SetAttributeString(strName.c_str(), strValue.c_str());
}

bool ZelMasterXMLInterface::GetAttributeBool(const char* pName, bool bDefault) const
{
    const pugi::xml_attribute attribute = FindAttribute(*m_pDef, pName);
    return attribute ? ParseBool(attribute.value()) : bDefault;
}

bool ZelMasterXMLInterface::GetAttributeBool(const std::string& strName, bool bDefault) const
{
    return GetAttributeBool(strName.c_str(), bDefault);
}

int ZelMasterXMLInterface::GetAttributeInt(const char* pName, int nDefault) const
{
    const pugi::xml_attribute attribute = FindAttribute(*m_pDef, pName);
    return attribute ? attribute.as_int(0) : nDefault;
}

int ZelMasterXMLInterface::GetAttributeInt(const std::string& strName, int nDefault) const
{
    return GetAttributeInt(strName.c_str(), nDefault);
}

float ZelMasterXMLInterface::GetAttributeFloat(const char* pName, float fDefault) const
{
    const pugi::xml_attribute attribute = FindAttribute(*m_pDef, pName);
    return attribute ? float(ParseReal(attribute.value())) : fDefault;
}

float ZelMasterXMLInterface::GetAttributeFloat(const std::string& strName, float fDefault) const
{
    return GetAttributeFloat(strName.c_str(), fDefault);
}

std::string ZelMasterXMLInterface::GetAttributeString(const char* pName, const char* pDefault) const
{
    const pugi::xml_attribute attribute = FindAttribute(*m_pDef, pName);
    if (attribute)
        return attribute.value();
    return pDefault ? pDefault : "";
}

std::string ZelMasterXMLInterface::GetAttributeString(const std::string& strName,
                                                      const std::string& strDefault) const
{
    const pugi::xml_attribute attribute = FindAttribute(*m_pDef, strName.c_str());
    return attribute ? std::string(attribute.value()) : strDefault;
}
