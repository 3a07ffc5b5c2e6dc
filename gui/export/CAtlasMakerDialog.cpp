/*
 * Runs the atlas dialog, with one settings row per non-group material on the left and an
 * interactive preview of the packed layout on the right. A change in a row goes through
 * RequestRecompute, which starts a single-shot timer; its timeout computes a new layout and hands
 * the geometry to the preview. m_apRows and m_vecMaterials are parallel lists, and
 * m_mapAdjustments carries the placement of items from one layout into the next. While m_bUpdating
 * is set, recompute requests and manual edits are dropped; a show that finds it set clears it and
 * computes at once. The rows work on copies of the materials, and SaveAtlasSettings writes them
 * back to the document.
 */
#include "gui/export/CAtlasMakerDialog.h"

#include "framework/ZelSysApp.h"
#include "gui/export/CAtlasMaterialChildWidget.h"
#include "gui/export/CAtlasPreview.h"
#include "gui/export/IAtlasMakerHost.h"
#include "gui/export/SAtlasToolButtons.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CMessageBox.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "render/CGLContextKeeper.h"
#include "render/COffscreenGLContext.h"
#include "render/CUnwrapBakeRenderer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QString>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Both button values serve as bit flags: they are or-ed into the set of buttons the question
// offers, and the answer is compared with one of them.
constexpr int c_nAtlasButtonYes = 16;
constexpr int c_nAtlasButtonNo = 64;
constexpr int c_nRecomputeDelayMs = 500;
// Layouts for the preview use this size whatever the resolution box says, so picking another
// resolution needs no recompute.
constexpr int c_nPreviewResolution = 8192;
const char* const c_pszSelectedRow = "QGroupBox { border:1px solid rgb(128,128,0); }";
} // namespace

CAtlasMakerDialog::CAtlasMakerDialog(IAtlasMakerHost& host, QWidget* pParent) : CClickAwayDialog(pParent), m_host(host)
{
    SetCloseOnDeactivate(false);
    // Return in a manual field emits editingFinished, which applies the typed number, so the
    // dialog is told not to take that key for closing.
    SetReturnCloses(false);
    BuildForm();
    BuildMaterialRows();
    m_pSplitter->setSizes({275, 700});
    // Checked before the toggled signals are connected below, so AtlasToolButton does not run for
    // this initial state.
    m_pTranslate->setChecked(true);
    // The fields describe a single item and nothing is selected yet; PreviewSelected enables them
    // once exactly one item is.
    for (QDoubleSpinBox* pField : {m_pManualX, m_pManualY, m_pManualW, m_pManualH, m_pManualRot})
        pField->setEnabled(false);

    // Must be connected ahead of ItemTransformed: Qt calls the slots of one signal in the order of
    // connection, and the fields have to be read after the reset has happened.
    connect(m_pReset, &QToolButton::clicked, m_pAtlasPreview, &CAtlasPreview::ResetAtlasAdjustments);
    // The reset tells nobody; the fields show the reset item, or their old values come back when
    // one of them loses the focus.
    connect(m_pReset, &QToolButton::clicked, this, &CAtlasMakerDialog::ItemTransformed);
    connect(m_pAtlasPreview, &CAtlasPreview::ToolChanged, this, &CAtlasMakerDialog::AtlasToolChanged);
    for (QToolButton* pTool : {m_pTranslate, m_pRotate, m_pScaleUniform, m_pScale})
        connect(pTool, &QToolButton::toggled, this, &CAtlasMakerDialog::AtlasToolButton);
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &CAtlasMakerDialog::Export);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &CAtlasMakerDialog::Cancel);
    connect(m_pAtlasPreview, &CAtlasPreview::SelectionChanged, this, &CAtlasMakerDialog::PreviewSelected);
    connect(m_pAtlasPreview, &CAtlasPreview::SelectionChanged, this, &CAtlasMakerDialog::ItemTransformed);
    connect(m_pReserWeights, &QPushButton::clicked, this, &CAtlasMakerDialog::ResetWeights);
    connect(m_pAtlasPreview, &CAtlasPreview::ItemTransformed, this, &CAtlasMakerDialog::ItemTransformed);
    // editingFinished comes on Return or loss of focus and not on setValue, so ItemTransformed can
    // fill the fields without starting a manual edit.
    for (QDoubleSpinBox* pField : {m_pManualX, m_pManualY, m_pManualW, m_pManualH, m_pManualRot})
        connect(pField, &QDoubleSpinBox::editingFinished, this, &CAtlasMakerDialog::ManualTransform);
}

CAtlasMakerDialog::~CAtlasMakerDialog()
{
    // The preview lets go of the items before the geometry they point into goes.
    m_pAtlasPreview->SetLayout(nullptr, nullptr);
}

void CAtlasMakerDialog::BuildForm()
{
    setObjectName(QStringLiteral("AtlasMaker"));
    setWindowTitle(QStringLiteral("Atlas Creator"));
    resize(987, 587);
    auto* pLayout = new QVBoxLayout(this);
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setObjectName(QStringLiteral("m_pSplitter"));
    m_pSplitter->setChildrenCollapsible(false);
    pLayout->addWidget(m_pSplitter, 1);

    auto* pLeft = new QWidget(m_pSplitter);
    auto* pLeftLayout = new QVBoxLayout(pLeft);
    pLeftLayout->setContentsMargins(0, 0, 0, 0);
    auto* pSettings = new QGroupBox(QStringLiteral("Settings"), pLeft);
    auto* pSettingsForm = new QFormLayout(pSettings);
    pSettingsForm->setSpacing(4);
    pSettingsForm->setContentsMargins(4, 4, 4, 4);
    m_pResolution = new QComboBox(pSettings);
    m_pResolution->setObjectName(QStringLiteral("m_pResolution"));
    // RecomputeAtlas turns the chosen text into a number with toInt(), so an entry must be a bare
    // integer.
    m_pResolution->addItems({QStringLiteral("8192"), QStringLiteral("4096"), QStringLiteral("2048"),
                             QStringLiteral("1024"), QStringLiteral("512"), QStringLiteral("256")});
    m_pResolution->setCurrentText(QStringLiteral("512"));
    m_pMeshOutput = new QComboBox(pSettings);
    m_pMeshOutput->setObjectName(QStringLiteral("m_pMeshOutput"));
    m_pMeshOutput->addItems({QStringLiteral("AVP file"), QStringLiteral("Separate meshes")});
    pSettingsForm->addRow(QStringLiteral("Resolution"), m_pResolution);
    pSettingsForm->addRow(QStringLiteral("Mesh output"), m_pMeshOutput);
    pLeftLayout->addWidget(pSettings);
    auto* pMaterialsBox = new QGroupBox(QStringLiteral("Materials"), pLeft);
    auto* pMaterialsLayout = new QVBoxLayout(pMaterialsBox);
    pMaterialsLayout->setContentsMargins(4, 4, 4, 4);
    m_pScroll = new QScrollArea(pMaterialsBox);
    m_pScroll->setWidgetResizable(true);
    m_pMaterials = new QWidget(m_pScroll);
    m_pMaterials->setObjectName(QStringLiteral("m_pMaterials"));
    m_pScroll->setWidget(m_pMaterials);
    pMaterialsLayout->addWidget(m_pScroll);
    pLeftLayout->addWidget(pMaterialsBox, 1);
    m_pReserWeights = new QPushButton(QStringLiteral("Reset weights"), pLeft);
    m_pReserWeights->setObjectName(QStringLiteral("m_pReserWeights"));
    pLeftLayout->addWidget(m_pReserWeights);

    m_pAtlas = new QGroupBox(QStringLiteral("Atlas"), m_pSplitter);
    m_pAtlas->setObjectName(QStringLiteral("m_pAtlas"));
    auto* pAtlasLayout = new QVBoxLayout(m_pAtlas);
    auto* pTools = new QHBoxLayout();
    pTools->setSpacing(0);
    // The reset button comes from the same factory but joins the row here, after a gap that sets
    // it apart from the four tools.
    const SAtlasToolButtons tools = SAtlasToolButtons::Make(m_pAtlas, pTools, m_pAtlas);
    m_pTranslate = tools.m_pTranslate;
    m_pRotate = tools.m_pRotate;
    m_pScaleUniform = tools.m_pScaleUniform;
    m_pScale = tools.m_pScale;
    m_pReset = tools.m_pReset;
    pTools->addSpacing(16);
    pTools->addWidget(m_pReset);
    pTools->addStretch(1);
    pAtlasLayout->addLayout(pTools);
    m_pAtlasPreview = new CAtlasPreview(m_pAtlas);
    m_pAtlasPreview->setObjectName(QStringLiteral("m_pAtlasPreview"));
    pAtlasLayout->addWidget(m_pAtlasPreview, 1);
    auto* pFields = new QHBoxLayout();
    // Builds one labelled field. ManualTransform reads the decimals and the range back from the
    // field when it checks for an edit, so both can be changed here alone.
    const auto makeField = [this, pFields](const char* pName, const QString& strLabel) {
        pFields->addWidget(new QLabel(strLabel, m_pAtlas));
        auto* pField = new QDoubleSpinBox(m_pAtlas);
        pField->setObjectName(QLatin1String(pName));
        pField->setDecimals(3);
        pField->setRange(-1.0, 1.0);
        pField->setSingleStep(0.001);
        pFields->addWidget(pField, 1);
        return pField;
    };
    m_pManualX = makeField("m_pManualX", QStringLiteral("X "));
    m_pManualY = makeField("m_pManualY", QStringLiteral("Y "));
    m_pManualW = makeField("m_pManualW", QStringLiteral("W "));
    m_pManualH = makeField("m_pManualH", QStringLiteral("H "));
    m_pManualRot = makeField("m_pManualRot", QStringLiteral("Rot"));
    pAtlasLayout->addLayout(pFields);

    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pButtonBox->setObjectName(QStringLiteral("buttonBox"));
    pLayout->addWidget(m_pButtonBox);

    // Each call puts its second widget right behind its first, so the chain depends on this order:
    // manual fields, tools, reset, settings, material list, weight reset and last the translate
    // tool.
    setTabOrder(m_pManualX, m_pManualY);
    setTabOrder(m_pManualY, m_pManualW);
    setTabOrder(m_pManualW, m_pManualH);
    setTabOrder(m_pManualH, m_pManualRot);
    setTabOrder(m_pManualRot, m_pRotate);
    setTabOrder(m_pRotate, m_pScaleUniform);
    setTabOrder(m_pScaleUniform, m_pScale);
    setTabOrder(m_pScale, m_pReset);
    setTabOrder(m_pReset, m_pResolution);
    setTabOrder(m_pResolution, m_pMeshOutput);
    setTabOrder(m_pMeshOutput, m_pScroll);
    setTabOrder(m_pScroll, m_pReserWeights);
    setTabOrder(m_pReserWeights, m_pTranslate);
}

// Asked of the host on each use instead of being kept; the result can be null, and callers check
// for that.
CTreeDocument* CAtlasMakerDialog::GetDocument() const
{
    return m_host.GetAtlasDocument();
}

// Fills the left side from the document. Without a document or assets it returns early and the
// dialog has no rows, which the loops over m_apRows handle as an empty list.
void CAtlasMakerDialog::BuildMaterialRows()
{
    CTreeDocument* pDocument = GetDocument();
    CAssets* pAssets = pDocument != nullptr ? pDocument->GetModel().GetAssets() : nullptr;
    if (pAssets == nullptr)
        return;
    // Copies, not references: edits stay in the dialog until they are saved. Because groups are
    // left out, a position in this list is not the material's index in the document.
    for (const CAssets::SMaterial& material : pAssets->GetMaterials())
        if (!material.IsGroup)
            m_vecMaterials.push_back(material);
    if (m_pRowsLayout == nullptr)
    {
        m_pRowsLayout = new QVBoxLayout(m_pMaterials);
        m_pRowsLayout->setContentsMargins(0, 0, 8, 0);
        m_pRowsLayout->setSpacing(4);
    }
    m_mapAdjustments.clear();
    for (const CAssets::SMaterial& material : m_vecMaterials)
    {
        auto* pRow = new CAtlasMaterialChildWidget(m_pMaterials);
        m_pRowsLayout->addWidget(pRow);
        // Row j belongs to m_vecMaterials[j]; later code pairs them by index alone, so both lists
        // must keep the same order and length.
        m_apRows.push_back(pRow);
        pRow->m_pBox->setTitle(QString::fromStdString(material.Name));
        pRow->m_pBox->setChecked(true);
        // The slider counts thousandths: a stored weight of 0.25 shows as 250, and
        // SaveAtlasSettings divides by 1000 to get back to 0.25.
        pRow->m_pWeight->setValue(int(material.Weight * 1000.0f));
        pRow->m_pFullHeight->setChecked(material.FullHeight);
        pRow->m_pUpdateCutouts->setChecked(material.UpdateMeshes);
        pRow->m_pUVArea->setChecked(material.MakeUvArea);
        // Connected after the initial values are in place. The slider emits valueChanged for
        // setValue too, so an earlier connection would report the loading of the row as a change.
        ConnectRow(pRow);
        // Exact comparison: only what differs from the identity at all is applied.
        if (material.TranslationX != 0.0f || material.TranslationY != 0.0f || material.ScaleX != 1.0f ||
            material.ScaleY != 1.0f || material.Rotation != 0.0f)
        {
            // The key is the text form of a baked material's key with zeros after the ID, so
            // material 7 is filed under "7_0_0_0_0". SaveAtlasSettings looks entries up by the
            // key's ToString(), so the two spellings have to agree.
            CTreeGeometry::SAtlasAdjustment& adjustment =
                m_mapAdjustments[QStringLiteral("%1_0_0_0_0").arg(material.ID).toStdString()];
            adjustment.m_vTranslate[0] = material.TranslationX;
            adjustment.m_vTranslate[1] = material.TranslationY;
            adjustment.m_vScale[0] = material.ScaleX;
            adjustment.m_vScale[1] = material.ScaleY;
            adjustment.m_fRotation = material.Rotation;
        }
    }
    // Tells the next RecomputeAtlas to use the adjustments just loaded instead of asking the
    // preview, which has no items to report yet.
    m_bAdjustmentsFromMaterials = true;
    m_pRowsLayout->addStretch(10);
}

void CAtlasMakerDialog::ConnectRow(CAtlasMaterialChildWidget* pRow)
{
    // The casts give the list one element type. clicked fires for the user's clicks and not for
    // setChecked, so setting a box from code starts no recompute.
    for (QAbstractButton* pButton : {static_cast<QAbstractButton*>(pRow->m_pFullHeight),
                                     static_cast<QAbstractButton*>(pRow->m_pUpdateCutouts),
                                     static_cast<QAbstractButton*>(pRow->m_pUVArea)})
        connect(pButton, &QAbstractButton::clicked, this, &CAtlasMakerDialog::AtlasNeedsRecompute);
    connect(pRow->m_pBox, &QGroupBox::clicked, this, &CAtlasMakerDialog::AtlasNeedsRecompute);
    connect(pRow->m_pWeight, &QSlider::valueChanged, this, &CAtlasMakerDialog::ValueChanged);
}

// Field order is X, Y, W, H, Rot for 0 to 4; an index outside that range gives null.
QDoubleSpinBox* CAtlasMakerDialog::GetManualField(int nField) const
{
    const std::array<QDoubleSpinBox*, 5> apFields = {m_pManualX, m_pManualY, m_pManualW, m_pManualH, m_pManualRot};
    return nField >= 0 && nField < 5 ? apFields[std::size_t(nField)] : nullptr;
}

QToolButton* CAtlasMakerDialog::GetToolButton(int nTool) const
{
    return SAtlasToolButtons{m_pTranslate, m_pRotate, m_pScaleUniform, m_pScale, m_pReset}.ButtonFor(nTool);
}

bool CAtlasMakerDialog::IsRecomputePending() const
{
    // The timer is created by the first request, so before that there is none and nothing is
    // pending.
    return m_pRecomputeTimer != nullptr && m_pRecomputeTimer->isActive();
}

// ---- Recompute ----

void CAtlasMakerDialog::AtlasNeedsRecompute()
{
    // sender() is null when the slot is called directly as a function. A call that arrives through
    // a signal therefore counts as a user change, and a direct one recomputes without marking the
    // settings changed.
    RequestRecompute(sender() != nullptr);
}

void CAtlasMakerDialog::ValueChanged(int /*nValue*/)
{
    RequestRecompute(sender() != nullptr);
}

// Schedules a recompute and, for a user change, sets m_bChanged so that Cancel asks about saving.
// A request made while m_bUpdating is set is dropped entirely: it is neither remembered nor run
// later.
void CAtlasMakerDialog::RequestRecompute(bool bFromUser)
{
    if (m_bUpdating)
        return;
    if (bFromUser)
        m_bChanged = true;
    if (m_pRecomputeTimer == nullptr)
    {
        m_pRecomputeTimer = new QTimer(this);
        m_pRecomputeTimer->setSingleShot(true);
        m_pRecomputeTimer->setInterval(c_nRecomputeDelayMs);
        connect(m_pRecomputeTimer, &QTimer::timeout, this, qOverload<>(&CAtlasMakerDialog::RecomputeAtlas));
    }
    // A burst recomputes once, after its first change.
    if (!m_pRecomputeTimer->isActive())
        m_pRecomputeTimer->start();
}

void CAtlasMakerDialog::showEvent(QShowEvent* pEvent)
{
    CClickAwayDialog::showEvent(pEvent);
    if (!m_bUpdating)
        return;
    // Cleared so that changes are accepted from now on; later shows return above and keep the
    // present layout.
    m_bUpdating = false;
    RecomputeAtlas();
}

void CAtlasMakerDialog::RecomputeAtlas()
{
    RecomputeAtlas(QString());
}

// Computes the layout from the rows and the current adjustments. An empty file name means a
// preview without rendering; a name means an export at the chosen resolution. Without a document
// nothing changes.
void CAtlasMakerDialog::RecomputeAtlas(const QString& strFile)
{
    CTreeDocument* pDocument = GetDocument();
    if (pDocument == nullptr)
        return;
    CTreeModel& model = pDocument->GetModel();
    ++m_nRecomputes;
    // Override cursors stack, so this must be matched by the restore below; a return added between
    // the two would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<SAtlasMakerLayout::SRow> aRows;
    for (std::size_t j = 0; j < m_apRows.size(); ++j)
    {
        const CAtlasMaterialChildWidget& row = *m_apRows[j];
        // The row holds a pointer into m_vecMaterials, so that vector must not grow or be cleared
        // while Compute runs.
        aRows.push_back({&m_vecMaterials[j], row.m_pBox->isChecked(), row.m_pWeight->value(),
                         row.m_pFullHeight->isChecked()});
    }
    // After the first run the preview knows where the user has moved items. Reading that back
    // first lets the moves carry over into the new layout instead of falling back to the stored
    // values.
    if (!m_bAdjustmentsFromMaterials)
        m_pAtlasPreview->GetAtlasAdjustments(m_mapAdjustments);
    m_bAdjustmentsFromMaterials = false;
    const int nResolution = strFile.isEmpty() ? c_nPreviewResolution : m_pResolution->currentText().toInt();

    // Only an export renders: on the program's offscreen context, handed back afterwards.
    std::unique_ptr<CGLContextKeeper> pKeeper;
    // Declared after the keeper, so that an exception too destroys the renderer first, before the
    // keeper goes.
    std::unique_ptr<CUnwrapBakeRenderer> pRenderer;
    if (!strFile.isEmpty())
    {
        pKeeper = std::make_unique<CGLContextKeeper>();
        // If the context cannot be made current the renderer stays null, and Compute is called
        // without one.
        if (COffscreenGLContext::Get().MakeCurrent())
        {
            if (ZelSysApp* pApp = ZelSysApp::Get())
                pApp->SetOpenGLAllowed(true);
            pRenderer = std::make_unique<CUnwrapBakeRenderer>();
        }
    }
    SAtlasMakerLayout layout =
        SAtlasMakerLayout::Compute(model, aRows, nResolution, strFile.toStdString(), m_mapAdjustments, pRenderer.get());
    // The renderer is destroyed with the offscreen context current, whatever Compute left current,
    // because GL objects can only be released in a context that owns them. The keeper goes after
    // it.
    if (pRenderer != nullptr)
    {
        COffscreenGLContext::Get().MakeCurrent();
        pRenderer.reset();
    }
    pKeeper.reset();
    QApplication::restoreOverrideCursor();

    // The preview takes the new items before the old geometry and its quads go.
    m_pAtlasPreview->SetLayout(&model, layout.m_pGeometry.get());
    // Read back from the new items, so the map matches the layout that is now shown.
    m_pAtlasPreview->GetAtlasAdjustments(m_mapAdjustments);
    // Moving the layout hands over ownership of the geometry without relocating it, so the raw
    // pointer given to the preview stays valid for as long as m_layout keeps it.
    m_layout = std::move(layout);
    // The selection may differ after the new layout, so the row highlight, the enabled state and
    // the field values are all refreshed here.
    PreviewSelected();
    ItemTransformed();
    m_pAtlasPreview->update();
}

// ---- Tools, selection and manual fields ----

void CAtlasMakerDialog::AtlasToolButton(bool /*bChecked*/)
{
    // toggled also fires when a button is released, so the argument says too little; the tool is
    // taken from whichever button is checked now.
    m_pAtlasPreview->SetTool(SAtlasToolButtons{m_pTranslate, m_pRotate, m_pScaleUniform, m_pScale, m_pReset}.CheckedTool());
}

void CAtlasMakerDialog::AtlasToolChanged()
{
    QToolButton* pButton = GetToolButton(m_pAtlasPreview->GetTool());
    // Holds back this button's toggled signal, which would otherwise run AtlasToolButton and set
    // the preview to the tool it has just reported.
    const QSignalBlocker blocker(pButton);
    pButton->setChecked(true);
}

void CAtlasMakerDialog::PreviewSelected()
{
    const int nId = m_pAtlasPreview->GetSelectedMaterialId();
    for (std::size_t j = 0; j < m_apRows.size(); ++j)
    {
        // An ID of 0 stands for no selected material; the test keeps it from matching a row, and
        // all rows then lose their highlight.
        if (nId != 0 && m_vecMaterials[j].ID == nId)
        {
            m_apRows[j]->SetBoxStyleSheet(QLatin1String(c_pszSelectedRow));
            m_pScroll->ensureWidgetVisible(m_apRows[j], 50, 50);
        }
        else
            m_apRows[j]->SetBoxStyleSheet(QString());
    }
    // With several items selected a row may still be marked, but one set of numbers cannot
    // describe them all, so the fields are disabled.
    const bool bOne = m_pAtlasPreview->CountSelected() == 1;
    for (QDoubleSpinBox* pField : {m_pManualX, m_pManualY, m_pManualW, m_pManualH, m_pManualRot})
        pField->setEnabled(bOne);
}

void CAtlasMakerDialog::ItemTransformed()
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f, r = 0.0f;
    m_pAtlasPreview->GetSelectedTransform(x, y, w, h, r);
    // The old value is put back instead of false: before the first computing show the flag can
    // still be set, and clearing it here would make showEvent skip that computation.
    const bool bUpdating = m_bUpdating;
    m_bUpdating = true;
    m_pManualX->setValue(x);
    m_pManualY->setValue(y);
    m_pManualW->setValue(w);
    m_pManualH->setValue(h);
    m_pManualRot->setValue(r);
    m_bUpdating = bUpdating;
}

// Applies a typed number to the selected item. It first works out what each field would show for
// the item as it stands, and goes on only if at least one field differs from that.
void CAtlasMakerDialog::ManualTransform()
{
    if (m_bUpdating)
        return;
    // Focus leaving a field finishes it too: fields that still show the item change nothing, where
    // applying their rounded values would move it a little.
    float afNow[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    m_pAtlasPreview->GetSelectedTransform(afNow[0], afNow[1], afNow[2], afNow[3], afNow[4]);
    const QDoubleSpinBox* const apFields[5] = {m_pManualX, m_pManualY, m_pManualW, m_pManualH, m_pManualRot};
    bool bEdited = false;
    for (int i = 0; i < 5; ++i)
    {
        const QDoubleSpinBox& field = *apFields[i];
        // Repeats the field's own rounding and limits. An item at 0.12345 shows 0.123, which
        // counts as unedited, and one at 1.2 shows 1.000; typing 0.2 differs from both and is
        // applied.
        const double dShown = std::clamp(QString::number(double(afNow[i]), 'f', field.decimals()).toDouble(),
                                         field.minimum(), field.maximum());
        bEdited = bEdited || field.value() != dShown;
    }
    if (!bEdited)
        return;
    // The sender decides which property is set: rotation goes alone, while position and size are
    // passed as pairs.
    const QObject* pField = sender();
    if (pField == m_pManualRot)
        m_pAtlasPreview->SetSelectedRotate(float(m_pManualRot->value()));
    else if (pField == m_pManualX || pField == m_pManualY)
        m_pAtlasPreview->SetSelectedPos(float(m_pManualX->value()), float(m_pManualY->value()));
    else if (pField == m_pManualW || pField == m_pManualH)
        m_pAtlasPreview->SetSelectedScale(float(m_pManualW->value()), float(m_pManualH->value()));
    // Reads the item back, so the fields show what the preview made of the request.
    ItemTransformed();
}

void CAtlasMakerDialog::ResetWeights()
{
    for (CAtlasMaterialChildWidget* pRow : m_apRows)
        pRow->m_pWeight->setValue(500);
    // setValue signals only a real change. This call sets m_bChanged and schedules the recompute
    // even if all sliders already stood at 500, which is a weight of 0.5.
    RequestRecompute(true);
}

// ---- Storing ----

void CAtlasMakerDialog::SaveAtlasSettings()
{
    CTreeDocument* pDocument = GetDocument();
    CAssets* pAssets = pDocument != nullptr ? pDocument->GetModel().GetAssets() : nullptr;
    if (pAssets == nullptr)
        return;
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        // The undo step has to be taken before the loop changes the first material, or it would
        // record values that are already new.
        pApp->AddUndo(pAssets, QStringLiteral("atlas settings"), false);
        pApp->RequestIdle(1.0f);
    }
    for (std::size_t j = 0; j < m_apRows.size(); ++j)
    {
        const int nId = m_vecMaterials[j].ID;
        std::string strKey;
        bool bFound = false;
        // Finds the first baked key of this material in the current layout; its text form is what
        // m_mapAdjustments is keyed by.
        if (m_layout.m_pGeometry != nullptr)
            for (const auto& [key, item] : m_layout.m_pGeometry->m_mapBakedMaterials)
                if (key.m_nMaterialId == nId)
                {
                    strKey = key.ToString();
                    bFound = true;
                    break;
                }
        // Looked up by ID because the rows skip groups: with a material, a group and a material in
        // the document, the second material is row 1 but index 2.
        const int nIndex = pAssets->FindMaterialIndex(nId);
        // A material with no item in the layout, or no longer in the document, is passed over and
        // keeps its stored values.
        if (!bFound || nIndex < 0)
            continue;
        CAssets::SMaterial& material = pAssets->GetMaterials()[std::size_t(nIndex)];
        const CAtlasMaterialChildWidget& row = *m_apRows[j];
        material.Weight = float(row.m_pWeight->value()) / 1000.0f;
        material.FullHeight = row.m_pFullHeight->isChecked();
        material.UpdateMeshes = row.m_pUpdateCutouts->isChecked();
        material.MakeUvArea = row.m_pUVArea->isChecked();
        const auto it = m_mapAdjustments.find(strKey);
        // Without an entry a default adjustment is written, so an earlier stored placement is
        // overwritten and does not linger.
        const CTreeGeometry::SAtlasAdjustment adjustment =
            it != m_mapAdjustments.end() ? it->second : CTreeGeometry::SAtlasAdjustment();
        material.TranslationX = adjustment.m_vTranslate[0];
        material.TranslationY = adjustment.m_vTranslate[1];
        material.ScaleX = adjustment.m_vScale[0];
        material.ScaleY = adjustment.m_vScale[1];
        material.Rotation = adjustment.m_fRotation;
    }
    // pDocument cannot be null here, since pAssets was reached through it.
    pDocument->SetChanged(true);
}

void CAtlasMakerDialog::Cancel()
{
    if (m_bChanged)
    {
        SetCloseOnDeactivate(false);
        const int nAnswer = CMessageBox::Question(
            this,
            QStringLiteral("Changes were made to this atlas that are about to be lost.\nDo you wish to save these "
                           "settings in the tree?"),
            c_nAtlasButtonYes | c_nAtlasButtonNo, c_nAtlasButtonYes);
        // Any answer but Yes drops the changes; in both cases the dialog goes on to close.
        if (nAnswer == c_nAtlasButtonYes)
        {
            SaveAtlasSettings();
        }
        // Cleared so that closing again does not repeat the question.
        m_bChanged = false;
    }
    // The base class is called by name: the dialog's own reject() leads back to Cancel and would
    // recurse without end.
    CClickAwayDialog::reject();
}

// QDialog calls this for Escape as well, so that way of closing gets the same question as the
// Cancel button.
void CAtlasMakerDialog::reject()
{
    Cancel();
}
