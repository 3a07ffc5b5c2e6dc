#include "framework/ZelBase.h"

#include "framework/ZelSysApp.h"

#include <QByteArray>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// Formats into a buffer that starts at twice the format's length and doubles until the text fits.
QByteArray FormatGrowing(const char* szFormat, va_list args)
{
    std::vector<char> aBuffer(2 * std::strlen(szFormat));
    for (;;)
    {
        va_list argsCopy;
        va_copy(argsCopy, args);
        const int nLength = std::vsnprintf(aBuffer.data(), aBuffer.size(), szFormat, argsCopy);
        va_end(argsCopy);
        if (nLength < 0)
            return QByteArray();
        if (size_t(nLength) < aBuffer.size())
            return QByteArray(aBuffer.data(), nLength);
        aBuffer.resize(aBuffer.size() * 2);
    }
}

void Report(const char* szTag, const ZelBase* pObject, const char* szFormat, va_list args)
{
    QByteArray text(szTag);
    text += (pObject != nullptr ? pObject->GetName() : QStringLiteral("undefined")).toUtf8();
    if (szFormat != nullptr && szFormat[0] != '\0')
    {
        text += " - ";
        text += FormatGrowing(szFormat, args);
    }
    if (!text.endsWith('\n'))
        text += '\n';
    text += "<flush>";
    // The finished text is never used as a format again, so a percent sign in a name stays literal.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->Print(text.constData());
    else
        ZelSysApp::PrintMessage(nullptr, "%s", text.constData());
}

} // namespace

ZelBase::~ZelBase() = default;

QString ZelBase::GetName() const
{
    return m_strName.isNull() ? QStringLiteral("undefined") : m_strName;
}

bool ZelBase::SetName(const QString& strName)
{
    m_strName = strName.isEmpty() ? QString() : strName;
    return true;
}

void ZelBase::Disconnect()
{
}

void ZelBase::OnObjectRemoved(ZelBase* pObject)
{
}

void ZelBase::UpdateManipulator()
{
}

int ZelBase::ReportError(const ZelBase* pObject, const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    Report("<error>", pObject, szFormat, args);
    va_end(args);
    return 0;
}

int ZelBase::ReportWarning(const ZelBase* pObject, const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    Report("<warning>", pObject, szFormat, args);
    va_end(args);
    return 0;
}
