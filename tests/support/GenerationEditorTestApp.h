#pragma once

#include "framework/ZelGrid.h"
#include "framework/ZelMouseState.h"
#include "gui/generation/CGenerationEditor.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "tests/support/SampleTree.h"
#include "tests/support/WidgetTestApp.h"

#include <QFileInfo>
#include <QStringList>

#include <array>
#include <memory>

// The application around a generation editor under test: a clock the test sets, the modifier keys
// and mouse buttons the test holds, the choice a pop-up menu returns, and counts of the editor's
// refresh requests.
class CGenerationEditorTestApp : public CSampleTreeApp
{
public:
    double GetTime() override { return m_dTime; }
    bool IsCtrlDown() override { return m_bCtrl; }
    bool IsShiftDown() override { return m_bShift; }
    bool IsAltDown() override { return m_bAlt; }
    bool GetInteractionState(int nKind) override { return nKind >= 0 && nKind < 3 && m_abButtons[size_t(nKind)]; }
    int ShowPopupMenu(const QStringList& astrEntries) override
    {
        m_astrMenu = astrEntries;
        return m_nMenuChoice;
    }
    void RequestGenerationEditorRefresh(bool /*bFull*/, bool /*bLayoutNow*/) override { ++m_nEditorRefreshes; }
    // The installed data beside the program: images, font and samples.
    QString GetAppDirectory() override { return QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath(); }

    double m_dTime = 100.0;
    bool m_bCtrl = false;
    bool m_bShift = false;
    bool m_bAlt = false;
    std::array<bool, 3> m_abButtons = {false, false, false};
    int m_nMenuChoice = -1;
    QStringList m_astrMenu;
    int m_nEditorRefreshes = 0;
};

// The pixel (origin bottom left) over a layout point of the editor's current view.
inline std::array<float, 2> EditorPixelOf(const CGenerationEditor& editor, const std::array<float, 2>& afLayout)
{
    const std::array<float, 2> afWorld = CGenerationEditor::LayoutToWorld(afLayout[0], afLayout[1]);
    const ZelGrid::SRect& view = editor.GetView().GetView();
    int nWidth = 0;
    int nHeight = 0;
    editor.GetView().GetMapSize(nWidth, nHeight);
    return {(afWorld[0] - view.m_fLeft) / view.Width() * float(nWidth),
            (afWorld[1] - view.m_fBottom) / view.Height() * float(nHeight)};
}

// A left click on a layout point, as the editor's view hands it over: move, press, release.
inline void ClickEditorAt(CGenerationEditor& editor, const std::array<float, 2>& afLayout)
{
    ZelMouseState mouse;
    const std::array<float, 2> afPixel = EditorPixelOf(editor, afLayout);
    mouse.SetPosition(afPixel[0], afPixel[1]);
    bool bReanchor = false;
    editor.MouseMove(mouse, 1, 1, bReanchor);
    mouse.SetButton(ZelMouseState::kLeft);
    mouse.SetButtonDown(ZelMouseState::kLeft, true);
    editor.MouseDown(mouse);
    mouse.SetButtonDown(ZelMouseState::kLeft, false);
    editor.MouseUp(mouse);
}

// A tree document with its application and an editor attached to its model, in a window of
// 600 by 600 pixels. Empty, the tree holds its root generator only. The editor's switches are shared
// by every editor: unless asked to keep the stored ones, the standard layout in portrait.
struct SGenerationEditorTree
{
    explicit SGenerationEditorTree(bool bDefaultSwitches = true)
    {
        WidgetTestApp();
        m_app.SetDocument(&m_document);
        m_pEditor = std::make_unique<CGenerationEditor>();
        m_pEditor->SetWindowSize(600, 600);
        // The pointer starts in the middle: the editor ignores moves that jump across the window.
        m_mouse.SetPosition(300.0f, 300.0f);
        if (bDefaultSwitches)
        {
            m_pEditor->SetCompact(false);
            m_pEditor->SetOrientation(CGenerationEditor::EOrientation::Portrait);
        }
    }
    ~SGenerationEditorTree() { m_pEditor.reset(); }

    // A path below the installed samples folder, such as "Learning/Hazel.avp".
    bool Load(const char* szPath)
    {
        const QString strFolder = QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/";
        return m_document.LoadModel(QDir::cleanPath(strFolder + QString::fromLatin1(szPath)), false);
    }
    CTreeModel& Model() { return m_document.GetModel(); }
    CGenerationEditor& Editor() { return *m_pEditor; }
    void Attach() { m_pEditor->SetModel(&Model()); }

    std::array<float, 2> PixelOf(const std::array<float, 2>& afLayout) const
    {
        return EditorPixelOf(*m_pEditor, afLayout);
    }
    // Moves the pointer there with the buttons the application holds.
    void MoveTo(const std::array<float, 2>& afLayout)
    {
        const std::array<float, 2> afPixel = PixelOf(afLayout);
        float fX = 0.0f;
        float fY = 0.0f;
        m_mouse.GetPosition(fX, fY);
        const int nDX = int(afPixel[0] - fX);
        const int nDY = int(afPixel[1] - fY);
        m_mouse.SetPosition(afPixel[0], afPixel[1]);
        for (int i = 0; i < 3; ++i)
            m_mouse.SetButtonDown(i, m_app.m_abButtons[size_t(i)]);
        bool bReanchor = false;
        m_pEditor->MouseMove(m_mouse, nDX, nDY, bReanchor);
    }
    void Press(int nButton)
    {
        m_app.m_abButtons[size_t(nButton)] = true;
        m_mouse.SetButton(nButton);
        m_mouse.SetButtonDown(nButton, true);
        m_pEditor->MouseDown(m_mouse);
    }
    void Release(int nButton)
    {
        m_app.m_abButtons[size_t(nButton)] = false;
        m_mouse.SetButton(nButton);
        m_mouse.SetButtonDown(nButton, false);
        m_pEditor->MouseUp(m_mouse);
    }
    void ClickAt(const std::array<float, 2>& afLayout)
    {
        MoveTo(afLayout);
        Press(ZelMouseState::kLeft);
        Release(ZelMouseState::kLeft);
    }
    // Presses on one point, drags in steps to another and lets go there.
    void DragTo(const std::array<float, 2>& afFrom, const std::array<float, 2>& afTo)
    {
        MoveTo(afFrom);
        Press(ZelMouseState::kLeft);
        for (int i = 1; i <= 4; ++i)
        {
            const float f = float(i) / 4.0f;
            MoveTo({afFrom[0] + (afTo[0] - afFrom[0]) * f, afFrom[1] + (afTo[1] - afFrom[1]) * f});
        }
        Release(ZelMouseState::kLeft);
    }
    // Lets the glide run to its end.
    void FinishGlide()
    {
        m_app.m_dTime += 1.0;
        m_pEditor->AnimationStep();
    }

    CGenerationEditorTestApp m_app;
    CTreeDocument m_document;
    std::unique_ptr<CGenerationEditor> m_pEditor;
    ZelMouseState m_mouse;
};
