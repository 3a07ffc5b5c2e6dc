#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

class ZelXMLInterface;

// State of the XML interface, shared by its source files.
class ZelXMLInterfaceDef
{
public:
    explicit ZelXMLInterfaceDef(ZelXMLInterface* pOwner) : m_pOwner(pOwner) {}
    ~ZelXMLInterfaceDef() { m_pOwner = nullptr; }

    // Empties the document; cursor, root and sub-root become null.
    void Reset()
    {
        m_document.reset();
        m_pText.reset();
        m_cursor = m_root = m_subRoot = pugi::xml_node();
    }
    // After a successful parse: root and cursor on the document element.
    void AttachRoot()
    {
        m_root = m_cursor = m_document.document_element();
        m_subRoot = pugi::xml_node();
    }
    // Resets, then parses the text up to nLength bytes or its first NUL; a text without a root
    // element fails. On failure the interface is left empty.
    pugi::xml_parse_result Parse(const char* pText, size_t nLength)
    {
        Reset();
        return Attach(m_document.load_buffer(pText, TextLength(pText, nLength), ParseOptions(), pugi::encoding_utf8));
    }
    // As Parse, but the text is parsed where it lies, without a copy: the interface keeps the
    // block (from malloc) as long as the document, whose strings point into it.
    pugi::xml_parse_result ParseInPlace(char* pText, size_t nLength)
    {
        Reset();
        m_pText.reset(pText);
        return Attach(
            m_document.load_buffer_inplace(pText, TextLength(pText, nLength), ParseOptions(), pugi::encoding_utf8));
    }
    // One tab per depth, one node per line, UTF-8 without byte-order mark.
    void Serialize(pugi::xml_writer& writer) const
    {
        m_document.save(writer, "\t", pugi::format_indent, pugi::encoding_auto);
    }
    bool HasDocument() const { return bool(m_root); }
    // Where ExitChild stops and GoToRoot goes.
    pugi::xml_node StopNode() const { return m_subRoot ? m_subRoot : m_root; }

    pugi::xml_node m_cursor;
    ZelXMLInterface* m_pOwner = nullptr;
    pugi::xml_document m_document;
    pugi::xml_node m_root;
    pugi::xml_node m_subRoot;
    // Kept across documents: how the next ones are parsed.
    bool m_bTextInElements = false;

private:
    unsigned int ParseOptions() const
    {
        return m_bTextInElements ? pugi::parse_default | pugi::parse_embed_pcdata : pugi::parse_default;
    }

    struct SFreeText
    {
        void operator()(char* pText) const { std::free(pText); }
    };

    static size_t TextLength(const char* pText, size_t nLength)
    {
        if (const void* pNul = std::memchr(pText, 0, nLength))
            return size_t(static_cast<const char*>(pNul) - pText);
        return nLength;
    }
    pugi::xml_parse_result Attach(pugi::xml_parse_result result)
    {
        if (result && !m_document.document_element())
            result.status = pugi::status_no_document_element;
        if (result)
            AttachRoot();
        else
            Reset();
        return result;
    }

    std::unique_ptr<char, SFreeText> m_pText;
};
