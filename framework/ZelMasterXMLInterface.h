#pragma once

#include "framework/ZelXMLInterface.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Reads and writes one XML document in memory through a cursor on one of its elements. Every
// object saves and loads itself through it; the value text forms below are the file format.
// Names and paths are UTF-8. Without a document every operation fails, answers the caller's
// default, 0 or an empty text, and changes nothing.
class ZelMasterXMLInterface : public ZelXMLInterface
{
public:
    ZelMasterXMLInterface();
    ~ZelMasterXMLInterface() override;

    // Document

    // Declaration, the comment when not empty, then the root element, which becomes the cursor.
    void NewDocument(const char* pRootName, const char* pComment);
    void NewDocument(const std::string& strRootName, const std::string& strComment);
    // Gzip-compressed or plain XML; everything from "AVR 06.0.0" on is ignored. A damaged file is
    // reported with its path and leaves the interface empty.
    bool Load(const char* pPath);
    bool Load(const std::string& strPath);
    // The same, refusing a file whose text (after decompression) grows past nMaxTextBytes.
    bool Load(const char* pPath, size_t nMaxTextBytes);
    bool LoadFromString(const char* pText);
    bool LoadFromString(const std::string& strText);
    // A block made by SaveToCompressedBuffer (qCompress layout).
    bool LoadFromCompressedBuffer(const uint8_t* pBytes, size_t nLength);
    // Replaces the file only once all of it is written; a failed write is reported and leaves
    // the previous file as it was.
    bool Save(const char* pPath, bool bCompressed);
    bool Save(const std::string& strPath, bool bCompressed);
    std::string SaveToString() const;
    // A new[] block the caller frees with delete[], or null; nLength is its size (0 for null).
    uint8_t* SaveToCompressedBuffer(size_t& nLength, int nCompressionLevel) const;
    void Clear();
    bool IsValid() const;
    // For a reader that asks only for values: the documents loaded from now on keep the text of a
    // text-only element in the element, without a child node for it (EnterFirstChild finds none
    // there). A tree file is mostly such elements, so its document makes half the nodes. Values,
    // texts and what is saved read the same.
    void SetTextInElements(bool bTextInElements);

    // Cursor: false, and the cursor unchanged, when it cannot move

    bool BeginChild(const char* pName);
    bool BeginChild(const std::string& strName);
    // Exact, case-sensitive name.
    bool EnterChild(const char* pName);
    bool EnterChild(const std::string& strName);
    // The first child node; the text of a text-only element counts as a child with an empty name.
    bool EnterFirstChild();
    bool NextSibling();
    // Never leaves the sub-root, or the root when no sub-root is set.
    bool ExitChild();
    bool GoToRoot();
    // The cursor element becomes the stop for ExitChild and the target of GoToRoot, unless a
    // sub-root is set already.
    bool SetSubRoot();
    // The cursor returns to the sub-root, which is then cleared.
    bool ClearSubRoot();
    // Child nodes whose name matches ignoring letter case.
    int CountChildren(const char* pName) const;
    int CountChildren(const std::string& strName) const;
    std::string GetName() const;
    // Ignoring letter case.
    bool IsName(const char* pName) const;
    bool IsName(const std::string& strName) const;
    std::string GetRootName() const;
    std::string GetText() const;
    // The element at the cursor with everything below it, as XML text; empty without a document.
    std::string ElementToString() const;
    // Appends an element written by ElementToString, whole, as the last child of the cursor's
    // element; false, adding nothing, when the text is not exactly one well-formed element.
    bool AppendElementFromString(const std::string& strText);

    // Values: setters append a child element (or attribute) to the cursor element; getters read
    // the first one with exactly that name and answer the default only when it is absent.

    bool SetChildBool(const char* pName, bool bValue);
    bool SetChildBool(const std::string& strName, bool bValue);
    bool SetChildInt(const char* pName, int nValue);
    bool SetChildInt(const std::string& strName, int nValue);
    bool SetChildFloat(const char* pName, float fValue);
    bool SetChildFloat(const std::string& strName, float fValue);
    bool SetChildDouble(const char* pName, double dValue);
    bool SetChildDouble(const std::string& strName, double dValue);
    bool SetChildString(const char* pName, const char* pValue);
    bool SetChildString(const std::string& strName, const std::string& strValue);
    // Base64 of nLength bytes.
    bool SetChildBinary(const char* pName, const void* pBytes, size_t nLength);
    bool SetChildBinary(const std::string& strName, const void* pBytes, size_t nLength);

    bool SetAttributeBool(const char* pName, bool bValue);
    bool SetAttributeBool(const std::string& strName, bool bValue);
    bool SetAttributeInt(const char* pName, int nValue);
    bool SetAttributeInt(const std::string& strName, int nValue);
    bool SetAttributeFloat(const char* pName, float fValue);
    bool SetAttributeFloat(const std::string& strName, float fValue);
    bool SetAttributeString(const char* pName, const char* pValue);
    bool SetAttributeString(const std::string& strName, const std::string& strValue);

    bool GetChildBool(const char* pName, bool bDefault) const;
    bool GetChildBool(const std::string& strName, bool bDefault) const;
    int GetChildInt(const char* pName, int nDefault) const;
    int GetChildInt(const std::string& strName, int nDefault) const;
    float GetChildFloat(const char* pName, float fDefault) const;
    float GetChildFloat(const std::string& strName, float fDefault) const;
    double GetChildDouble(const char* pName, double dDefault) const;
    double GetChildDouble(const std::string& strName, double dDefault) const;
    std::string GetChildString(const char* pName, const char* pDefault) const;
    std::string GetChildString(const std::string& strName, const std::string& strDefault) const;
    // Exactly nLength bytes from the Base64 text; false when the element is absent or the text is
    // too short or not Base64.
    bool GetChildBinary(const char* pName, void* pBuffer, size_t nLength) const;
    bool GetChildBinary(const std::string& strName, void* pBuffer, size_t nLength) const;

    bool GetAttributeBool(const char* pName, bool bDefault) const;
    bool GetAttributeBool(const std::string& strName, bool bDefault) const;
    int GetAttributeInt(const char* pName, int nDefault) const;
    int GetAttributeInt(const std::string& strName, int nDefault) const;
    float GetAttributeFloat(const char* pName, float fDefault) const;
    float GetAttributeFloat(const std::string& strName, float fDefault) const;
    std::string GetAttributeString(const char* pName, const char* pDefault) const;
    std::string GetAttributeString(const std::string& strName, const std::string& strDefault) const;
};

// Standard Base64 with "=" padding and no line breaks; replaces strText. Always true.
bool Base64Encode(const void* pBytes, size_t nLength, std::string& strText);
// Fills exactly nLength bytes (zeroed first); "=" counts as 0 and characters past the last needed
// one are ignored. False when the text is too short or holds a character outside the alphabet;
// the buffer may then be partly filled.
bool Base64Decode(const char* pText, void* pBuffer, size_t nLength);
