/*
 * Connects the windowless application to one document: questions the framework asks of the
 * application are forwarded to the document behind m_pDocument. The pointer is tested on every
 * forwarded call, so the document can be exchanged or removed between calls. Without one, flags
 * are false, pointers null and undo handles 0, while scene units and path conversion fall back to
 * the base class.
 */
#include "model/document/CDocumentConsoleApp.h"

#include "framework/ZelPropertyContainer.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"

CDocumentConsoleApp::CDocumentConsoleApp(CTreeDocument* pDocument) : m_pDocument(pDocument)
{
}

CDocumentConsoleApp::~CDocumentConsoleApp() = default;

CTreeDocument* CDocumentConsoleApp::GetActiveDocument()
{
    return m_pDocument;
}

CTreeModel* CDocumentConsoleApp::GetActiveTreeModel(bool /*bFlag*/)
{
    return m_pDocument != nullptr ? &m_pDocument->GetModel() : nullptr;
}

void CDocumentConsoleApp::NotifyPropertyEdited(const QString& strKey)
{
    // The text may stand anywhere in the key, so a key with a prefix before it switches the hint
    // mode too.
    if (!strKey.contains(QStringLiteral("Shape Control:")))
        return;
    if (CTreeModel* pModel = GetActiveTreeModel(true))
        pModel->SetHintMode(16);
}

float CDocumentConsoleApp::GetSceneUnitsScale()
{
    if (m_pDocument == nullptr)
        return ZelConsoleApp::GetSceneUnitsScale();
    // A unit of 0 or less counts as unnamed: a stored 0 gives 6.0 unless a subclass overrides the
    // preferred scale.
    const float fFile = m_pDocument->GetModel().GetFileSceneUnit();
    return fFile > 0.0f ? fFile : GetPreferredSceneUnitsScale();
}

ZelDisplaySystem* CDocumentConsoleApp::GetActiveDisplaySystem()
{
    return m_pDocument;
}

void CDocumentConsoleApp::AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated)
{
    if (m_pDocument != nullptr)
        m_pDocument->AddUndo(dynamic_cast<ZelPropertyContainer*>(pObject), strLabel, bCreated);
}

bool CDocumentConsoleApp::IsDocumentSerializing()
{
    return m_pDocument != nullptr && m_pDocument->IsSerializing();
}

bool CDocumentConsoleApp::IsLoading()
{
    // Reading covers pastes and reverts as well as files; IsLoadingModel is the narrower question.
    return m_pDocument != nullptr && m_pDocument->IsReading();
}

bool CDocumentConsoleApp::IsPasting()
{
    return m_pDocument != nullptr && m_pDocument->IsPasting();
}

bool CDocumentConsoleApp::IsLoadingModel()
{
    return m_pDocument != nullptr && m_pDocument->IsLoadingModel();
}

bool CDocumentConsoleApp::IsApplyingUndo()
{
    return m_pDocument != nullptr && m_pDocument->IsApplyingUndo();
}

bool CDocumentConsoleApp::IsRecordingUndo()
{
    return m_pDocument != nullptr && m_pDocument->IsRecordingUndo();
}

std::int64_t CDocumentConsoleApp::AttachUndoData(const void* pData, std::size_t nLength)
{
    return m_pDocument != nullptr ? m_pDocument->AttachUndoData(pData, nLength) : 0;
}

const std::uint8_t* CDocumentConsoleApp::FindUndoData(std::int64_t nHandle, std::size_t nLength)
{
    return m_pDocument != nullptr ? m_pDocument->FindUndoData(nHandle, nLength) : nullptr;
}

QString CDocumentConsoleApp::MakeRelativePath(const QString& strPath)
{
    // The I/O folder is filled just for the duration of a file or clipboard operation, so outside
    // one the base class rule applies.
    if (m_pDocument == nullptr || m_pDocument->GetIoFolder().isEmpty())
        return ZelConsoleApp::MakeRelativePath(strPath);
    return MakeRelativePathTo(m_pDocument->GetIoFolder(), strPath);
}

QString CDocumentConsoleApp::MakeAbsolutePath(const QString& strPath)
{
    if (m_pDocument == nullptr || m_pDocument->GetIoFolder().isEmpty())
        return ZelConsoleApp::MakeAbsolutePath(strPath);
    return MakeAbsolutePathIn(m_pDocument->GetIoFolder(), strPath);
}
