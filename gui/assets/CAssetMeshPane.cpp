/*
 * Builds the form for editing one mesh of the library and fills it from that mesh's record. The
 * constructor lets BuildForm make the widgets, connects their signals afterwards and restores the
 * saved alignment choice. ShowRecord then copies a record into the widgets, and ShowNoRecord
 * empties the file fields, preview and statistics. Both LodIndexChanged and SlotAlignmentHelp
 * return at once while m_bUpdating is set, so filling the form is not taken for a user's edit.
 * OrientRow, WindRow and RippleRow turn stored values into combo rows, so their arithmetic depends
 * on the order in which the rows are added.
 */
#include "gui/assets/CAssetMeshPane.h"

#include "assets/SMeshLod.h"
#include "gui/assets/CAssetPreview.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CMenuToolButton.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CWidgetKitHost.h"
#include "gui/kit/MeshAlignmentHelp.h"
#include "model/CTreeModel.h"

#include <QAction>
#include <QMenu>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QVBoxLayout>

namespace
{

// The entries are matched to the fields of SAssetPaneKind by position, so a text that is added or
// moved here has to follow the field order there. The constructor hands the whole record to
// CAssetPane.
const SAssetPaneKind kMeshKind{
    2,
    "AV_Mesh",
    "Meshes",
    QSize(325, 600),
    "No meshes",
    "Mesh",
    "paste mesh",
    "duplicate mesh",
    "meshes change",
    "add mesh",
    "Open Mesh",
    "Drag this mesh and drop it on the model or a generator to use it.",
    "Select a mesh to edit.\nMeshes are used as leaf, frond, and terrain geometry.  They can also be used\nwith force "
    "meshes to shape tree geometry or become part of the model.",
    "Manage the meshes.",
    "Browse for a mesh and add it to the list automatically...",
};

// The constructor reads this key and SlotAlignmentHelp writes it. Renaming it would make choices
// that are already stored go unnoticed.
const char* const kpszAlignmentKey = "preferences/meshpane/showalignmenthelp";

// Rows of "m_pwOrient" and the orientation codes they stand for.
struct SOrientRow
{
    const char* m_pszText;
    // The value held in a mesh's Orient. It is stored as the item data of the combo row, because
    // row number and code differ.
    int m_nCode;
};
// OrientRow repeats this order as arithmetic: codes 6 to 9 fill rows 0 to 3 and codes 0 to 5 fill
// rows 4 to 9. Reordering the table without changing that method would select the wrong row for a
// record.
constexpr SOrientRow kaOrientRows[] = {{"Z-Up RH", 6}, {"Y-Up RH", 7}, {"Z-Up LH", 8}, {"Y-Up LH", 9}, {"XYZ", 0},
                                       {"XZY", 1},     {"YXZ", 2},     {"YZX", 3},     {"ZXY", 4},     {"ZYX", 5}};

// With rows given, Qt selects row 0 as they are added. With an empty list the combo stays at index
// -1 until the caller adds items, as for m_pwOrient and m_pMoreLods.
CNoWheelComboBox* MakeMeshCombo(const char* pszName, const QStringList& astrRows, const QString& strTip, QWidget* pParent)
{
    auto* pCombo = new CNoWheelComboBox(pParent);
    pCombo->setObjectName(QString::fromLatin1(pszName));
    pCombo->addItems(astrRows);
    pCombo->setToolTip(strTip);
    return pCombo;
}

// The button shows an icon and no text, so the tooltip is what tells the user its purpose. The
// fixed size keeps the button columns of the three file rows aligned.
QPushButton* MakeMeshFileButton(const QString& strName, const char* pszIcon, const QString& strTip, QWidget* pParent)
{
    auto* pButton = new QPushButton(pParent);
    pButton->setObjectName(strName);
    pButton->setIcon(CSVGIconEngine::Icon(QString::fromLatin1(pszIcon)));
    pButton->setToolTip(strTip);
    pButton->setFixedSize(25, 23);
    return pButton;
}

// The box gets no text of its own, since the form row it is added to supplies the label.
QCheckBox* MakeMeshCheck(const char* pszName, const QString& strTip, QWidget* pParent)
{
    auto* pCheck = new QCheckBox(pParent);
    pCheck->setObjectName(QString::fromLatin1(pszName));
    pCheck->setToolTip(strTip);
    return pCheck;
}

// Tells whether a level exists and has triangle indices; quad indices are not looked at. A
// negative level becomes a huge unsigned number in the cast and so fails the size test, which has
// to stay ahead of the element access.
bool LodHasTriangles(const CAssets::SMesh& mesh, int nLod)
{
    return std::size_t(nLod) < mesh.m_vLods.size() && !mesh.m_vLods[std::size_t(nLod)].Indices.empty();
}

} // namespace

CAssetMeshPane::CAssetMeshPane(QWidget* pParent) : CAssetPane(kMeshKind, pParent)
{
    m_pwCopyPaste->setToolTip(tr("Copy/Paste menu..."));
    // The wizard is offered after every import, and again from here for the mesh shown.
    m_pwCopyPaste->menu()->addSeparator();
    connect(m_pwCopyPaste->menu()->addAction(tr("Mesh Wizard...")), &QAction::triggered, this,
            &CAssetMeshPane::OfferWizard);
    BuildForm();
    m_pwPreview->show();

    // The three file rows share the same slots, and these connections pass no level number along.
    for (int k = 0; k < kLods; ++k)
    {
        connect(m_apFilenames[std::size_t(k)], &QLineEdit::editingFinished, this, &CAssetMeshPane::Filename);
        connect(m_apBrowse[std::size_t(k)], &QPushButton::clicked, this, &CAssetMeshPane::Browse);
        connect(m_apReload[std::size_t(k)], &QPushButton::clicked, this, &CAssetMeshPane::Reload);
        connect(m_apExport[std::size_t(k)], &QPushButton::clicked, this, &CAssetMeshPane::Export);
        m_apFilenames[std::size_t(k)]->SetBuddy(this);
    }
    connect(m_pMakeCutout, &QPushButton::clicked, this, qOverload<>(&CAssetMeshPane::EditCutout));
    connect(m_pMoreLods, &QComboBox::currentIndexChanged, this, &CAssetMeshPane::MoreChanged);
    connect(m_pSimpleAtDraft, &QCheckBox::toggled, this, &CAssetMeshPane::DraftIsSimple);
    connect(m_pwLodCombo, &QComboBox::currentIndexChanged, this, &CAssetMeshPane::LodIndexChanged);
    connect(m_pwOrient, &QComboBox::currentIndexChanged, this, &CAssetMeshPane::OrientChange);
    connect(m_pwFlip, &QComboBox::currentIndexChanged, this, &CAssetMeshPane::FlipChange);
    connect(m_pwFlipNormals, &QCheckBox::toggled, this, &CAssetMeshPane::FlipNormals);
    connect(m_pwFixWinding, &QCheckBox::toggled, this, &CAssetMeshPane::FixWinding);
    connect(m_pwWind, &QComboBox::currentIndexChanged, this, &CAssetMeshPane::WindChange);
    connect(m_pwRipple, &QComboBox::currentIndexChanged, this, &CAssetMeshPane::RippleChange);
    connect(m_pwScale, &QDoubleSpinBox::valueChanged, this, &CAssetMeshPane::ScaleChanged);
    connect(m_pwScale, &QDoubleSpinBox::editingFinished, this, &CAssetMeshPane::ScaleDone);
    connect(m_pwScale, &CDoubleSpinBox::StartSpin, this, &CAssetMeshPane::ScaleStartScroll);
    connect(m_pwScale, &CDoubleSpinBox::EndSpin, this, &CAssetMeshPane::EndScroll);
    // After the base's own handling: a newly chosen mesh is previewed at its highest level.
    connect(m_pwNameCombo, &QComboBox::currentIndexChanged, this, [this](int nRow) {
        // Qt calls slots in the order they were connected, so the base's handler, connected in its
        // constructor, has run by now. The row equals m_nCurrent once the base has accepted it as
        // the current mesh; otherwise the level shown is left alone.
        if (!m_bUpdating && nRow >= 0 && nRow == m_nCurrent)
            SelectLod(0);
    });

    const QSettings settings;
    // Without a stored choice the box keeps the checked state that BuildForm gave it. The toggled
    // signal is connected further down, so restoring the choice does not write it straight back to
    // the settings.
    if (settings.contains(QString::fromLatin1(kpszAlignmentKey)))
        m_pwShowAlignmentHelp->setChecked(settings.value(QString::fromLatin1(kpszAlignmentKey)).toBool());
    // Assigned whether or not a choice was stored, so the shared flag and the box agree from the
    // start.
    g_bShowAlignmentHelp = m_pwShowAlignmentHelp->isChecked();
    m_pwPreview->update();
    connect(m_pwShowAlignmentHelp, &QCheckBox::toggled, this, &CAssetMeshPane::SlotAlignmentHelp);
    connect(m_pwComputeScale, &QPushButton::clicked, this, &CAssetMeshPane::ComputeScale);

    // The simple-at-draft switch is kept in the record but not offered.
    m_pDraft->hide();
    m_pDraftLabel->hide();
    UpdateGUI();
}

CAssetMeshPane::~CAssetMeshPane() = default;

// Creates the widgets and layouts but connects no signals, so the index changes caused by adding
// combo rows reach no slot of the pane. Needs m_pTopRow from the base. Each widget gets the pane,
// or a widget inside it, as its parent, and Qt deletes it along with that parent.
void CAssetMeshPane::BuildForm()
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->addLayout(m_pTopRow);

    auto* pGeometry = new QGroupBox(tr("Geometry"), this);
    pGeometry->setObjectName(QStringLiteral("m_pwGeometryGroupBox"));
    pGeometry->setToolTip(tr("Specify the mesh file and what processing should be applied to it."));
    auto* pGrid = new QGridLayout(pGeometry);
    pGrid->setSpacing(4);
    pGrid->setContentsMargins(4, 4, 4, 4);
    m_pMakeCutout = new QPushButton(tr("Edit Mesh..."), pGeometry);
    m_pMakeCutout->setObjectName(QStringLiteral("m_pMakeCutout"));
    pGrid->addWidget(m_pMakeCutout, 1, 1);

    struct SLodRowText
    {
        const char* m_pszLabel;
        const char* m_pszTip;
        const char* m_pszSuffix;
        const char* m_pszLabelName;
    };
    // The suffix is appended to the object names of a row's field and buttons: the second row has
    // m_pwFilenameLevel1, m_pwBrowseLevel1 and so on. The array index is the level number, so the
    // order has to match m_vLods.
    const SLodRowText aRows[kLods] = {{"   High", "Highest LOD mesh file.", "", "m_pwMainLabel"},
                                      {"Med", "Middle LOD mesh file.", "Level1", "m_pwLOD1Label"},
                                      {"Low", "Lowest LOD mesh file.", "Level2", "m_pwLOD2Label"}};
    // Row 1 holds the edit button, row 6 the further levels and row 8 the draft switch. Rows 0, 4
    // and 7 stay empty, and QGridLayout gives empty rows no height.
    const int anGridRows[kLods] = {2, 3, 5};
    for (int k = 0; k < kLods; ++k)
    {
        const SLodRowText& text = aRows[k];
        const QString strSuffix = QString::fromLatin1(text.m_pszSuffix);
        const std::size_t i = std::size_t(k);
        m_apLodLabels[i] = MakeFormLabel(tr(text.m_pszLabel), pGeometry, k == 0 ? QString() : tr(text.m_pszTip));
        m_apLodLabels[i]->setObjectName(QString::fromLatin1(text.m_pszLabelName));
        m_apFilenames[i] = new CMyLineEdit(pGeometry);
        m_apFilenames[i]->setObjectName(QStringLiteral("m_pwFilename") + strSuffix);
        m_apFilenames[i]->setToolTip(tr(text.m_pszTip));
        m_apFilenames[i]->setMaximumHeight(21);
        // A dropped file is the pane's to load: the field would only insert its path as text.
        m_apFilenames[i]->setAcceptDrops(false);
        m_apBrowse[i] = MakeMeshFileButton(QStringLiteral("m_pwBrowse") + strSuffix, "folder-open", tr("Browse..."), pGeometry);
        m_apReload[i] = MakeMeshFileButton(QStringLiteral("m_pwReload") + strSuffix, "arrow-clockwise", tr("Reload this mesh."),
                                       pGeometry);
        m_apExport[i] = MakeMeshFileButton(QStringLiteral("m_pwExport") + strSuffix, "export", tr("Export this mesh..."),
                                       pGeometry);
        pGrid->addWidget(m_apLodLabels[i], anGridRows[k], 0);
        pGrid->addWidget(m_apFilenames[i], anGridRows[k], 1);
        pGrid->addWidget(m_apBrowse[i], anGridRows[k], 2);
        pGrid->addWidget(m_apReload[i], anGridRows[k], 3);
        pGrid->addWidget(m_apExport[i], anGridRows[k], 4);
    }
    auto* pMoreLabel = MakeFormLabel(tr("More"), pGeometry);
    pMoreLabel->setObjectName(QStringLiteral("m_pMoreLodsLabel"));
    m_pMoreLods = MakeMeshCombo("m_pMoreLods", {}, QString(), pGeometry);
    pGrid->addWidget(pMoreLabel, 6, 0);
    pGrid->addWidget(m_pMoreLods, 6, 1);
    m_pDraftLabel = MakeFormLabel(tr("Draft"), pGeometry);
    m_pDraftLabel->setObjectName(QStringLiteral("m_pDraftLabel"));
    m_pDraft = new QWidget(pGeometry);
    m_pDraft->setObjectName(QStringLiteral("m_pDraft"));
    auto* pDraftRow = new QHBoxLayout(m_pDraft);
    pDraftRow->setContentsMargins(0, 0, 0, 0);
    m_pSimpleAtDraft = new QCheckBox(tr("Switch to simple mesh"), m_pDraft);
    m_pSimpleAtDraft->setObjectName(QStringLiteral("m_pSimpleAtDraft"));
    pDraftRow->addWidget(m_pSimpleAtDraft);
    pDraftRow->addStretch(1);
    pGrid->addWidget(m_pDraftLabel, 8, 0);
    pGrid->addWidget(m_pDraft, 8, 1);
    pLayout->addWidget(pGeometry);

    m_pwPreview = new CAssetPreview(this);
    m_pwPreview->setMinimumSize(20, 20);
    // The preview alone has a stretch factor in this column, so it takes the spare height when the
    // pane grows.
    pLayout->addWidget(m_pwPreview, 1);

    auto* pShowRow = new QHBoxLayout;
    pShowRow->setSpacing(4);
    auto* pShow = new QLabel(tr("Show"), this);
    pShow->setObjectName(QStringLiteral("label_8"));
    // The row index is passed on as the level number by LodIndexChanged and set from it by
    // SelectLod, so these rows must stay in the order of m_vLods.
    m_pwLodCombo = MakeMeshCombo("m_pwLodCombo", {tr("High"), tr("Med"), tr("Low")}, tr("Choose which LOD mesh is displayed."),
                             this);
    m_pwShowAlignmentHelp = new QCheckBox(tr("Alignment"), this);
    m_pwShowAlignmentHelp->setObjectName(QStringLiteral("m_pwShowAlignmentHelp"));
    // The default for a user with no stored choice; the constructor overrides it when there is
    // one.
    m_pwShowAlignmentHelp->setChecked(true);
    m_pwShowAlignmentHelp->setToolTip(tr("For best results, use the \"Orientation\" and \"Flip\" options to orient\nthe "
                                         "mesh based on its intended use as indicated by the figure."));
    m_pwStats = MakeFormLabel(tr("V:0 F:0"), this, tr("Reports the number of vertices in the mesh."));
    m_pwStats->setObjectName(QStringLiteral("m_pwStats"));
    pShowRow->addWidget(pShow);
    pShowRow->addWidget(m_pwLodCombo);
    pShowRow->addWidget(m_pwShowAlignmentHelp);
    pShowRow->addStretch(10);
    pShowRow->addWidget(m_pwStats);
    pLayout->addLayout(pShowRow);

    auto* pBottom = new QHBoxLayout;
    pBottom->setSpacing(4);
    auto* pTransform = new QGroupBox(tr("Transform"), this);
    pTransform->setObjectName(QStringLiteral("groupBox_2"));
    auto* pTransformForm = new QFormLayout(pTransform);
    pTransformForm->setSpacing(4);
    pTransformForm->setContentsMargins(4, 4, 4, 4);
    pTransformForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pwOrient = MakeMeshCombo("m_pwOrient", {}, tr("Reorient the mesh, if necessary.  Often used to convert coordinate "
                                               "systems and align the mesh for use as a frond or leaf."),
                           pTransform);
    // The code travels with its row as item data, so it can be read back from the selected item
    // without a reverse table.
    for (const SOrientRow& row : kaOrientRows)
        m_pwOrient->addItem(QString::fromLatin1(row.m_pszText), row.m_nCode);
    // The row index stands for the mesh's Flip value itself, 0 to 7, so the order of these eight
    // rows is tied to stored data.
    m_pwFlip = MakeMeshCombo("m_pwFlip", {"X Y Z", "-X Y Z", "X -Y Z", "X Y -Z", "-X -Y Z", "-X Y -Z", "X -Y -Z", "-X -Y -Z"},
                         tr("Flip the model around the specified axis.  Often used to convert coordinate systems and "
                            "align the mesh for use as a frond or leaf."),
                         pTransform);
    m_pwFlipNormals = MakeMeshCheck("m_pwFlipNormals", tr("Make the models normals point in the opposite direction."), pTransform);
    m_pwFixWinding = MakeMeshCheck("m_pwFixWinding",
                               tr("Ensure that the winding of each face matches the surface normals (ensures proper face "
                                  "culling in real-time rendering)."),
                               pTransform);
    pTransformForm->addRow(tr("Orient"), m_pwOrient);
    pTransformForm->addRow(tr("Flip"), m_pwFlip);
    pTransformForm->addRow(tr("Flip normals"), m_pwFlipNormals);
    pTransformForm->addRow(tr("Fix winding"), m_pwFixWinding);
    pBottom->addWidget(pTransform, 1);

    auto* pRight = new QVBoxLayout;
    pRight->setSpacing(4);
    auto* pWind = new QGroupBox(tr("Wind direction"), this);
    pWind->setObjectName(QStringLiteral("m_pwWindGroupBox"));
    pWind->setToolTip(tr("These options provide data about this mesh to the wind system."));
    auto* pWindForm = new QFormLayout(pWind);
    pWindForm->setSpacing(4);
    pWindForm->setContentsMargins(4, 4, 4, 4);
    const QString strGrowthTip = tr("Specifies the axis that will align with the wind direction.");
    const QString strRippleTip = tr("Specifies the vector along which rippling will occur.");
    // WindRow counts on this order: X, Y, Z at 0 to 2 and their negatives exactly three rows
    // later.
    m_pwWind = MakeMeshCombo("m_pwWind", {"+X", "+Y", "+Z", "-X", "-Y", "-Z"}, strGrowthTip, pWind);
    // RippleRow returns these rows by number: 0 for the normal, then 1, 2 and 3 for X, Y and Z.
    m_pwRipple = MakeMeshCombo("m_pwRipple", {tr("Normal"), "X", "Y", "Z"}, strRippleTip, pWind);
    pWindForm->addRow(MakeFormLabel(tr("Growth"), pWind, strGrowthTip), m_pwWind);
    pWindForm->addRow(MakeFormLabel(tr("Ripple"), pWind, strRippleTip), m_pwRipple);
    pRight->addWidget(pWind, 1);
    auto* pScaleGroup = new QGroupBox(tr("Scale"), this);
    pScaleGroup->setObjectName(QStringLiteral("groupBox"));
    auto* pScaleForm = new QFormLayout(pScaleGroup);
    pScaleForm->setSpacing(4);
    pScaleForm->setContentsMargins(4, 4, 4, 4);
    m_pwScale = new CDoubleSpinBox(pScaleGroup);
    m_pwScale->setObjectName(QStringLiteral("m_pwScale"));
    m_pwScale->setDecimals(3);
    m_pwScale->setSingleStep(0.01);
    // The spin box bounds whatever it is given, so a record with a scale of 120 is shown as 99.99.
    // With three decimals, 0.1234 is shown as 0.123.
    m_pwScale->setRange(0.0, 99.99);
    m_pwScale->setToolTip(tr("Each instance of this mesh is scaled by this amount"));
    m_pwComputeScale = new QPushButton(tr("Compute"), pScaleGroup);
    m_pwComputeScale->setObjectName(QStringLiteral("m_pwComputeScale"));
    m_pwComputeScale->setToolTip(tr("Computes a scale based on UV area"));
    pScaleForm->addRow(MakeFormLabel(tr("Value"), pScaleGroup), m_pwScale);
    pScaleForm->addRow(m_pwComputeScale);
    pRight->addWidget(pScaleGroup, 1);
    pBottom->addLayout(pRight, 1);
    pLayout->addLayout(pBottom);
}

// Finds the row of an orientation code by arithmetic on the order of kaOrientRows. Code 2 gives
// row 6, "YXZ", and code 7 gives row 1, "Y-Up RH". A code outside 0 to 9 falls back to row 0.
int CAssetMeshPane::OrientRow(int nCode)
{
    return nCode >= 0 && nCode <= 5 ? nCode + 4 : (nCode >= 6 && nCode <= 9 ? nCode - 6 : 0);
}

// Reduces a wind vector to one signed axis. The first component that is not zero wins, tested in
// the order Z, X, Y, whatever their sizes: (1, 0, -0.5) gives axis 2 plus 3, row 5, "-Z". A zero
// vector ends at row 1, "+Y".
int CAssetMeshPane::WindRow(float fX, float fY, float fZ)
{
    // A NaN counts as not zero.
    int nAxis = 1;
    float fComponent = fY;
    if (!(fZ == 0.0f))
    {
        nAxis = 2;
        fComponent = fZ;
    }
    else if (!(fX == 0.0f))
    {
        nAxis = 0;
        fComponent = fX;
    }
    // A NaN is not less than zero, so it selects the positive row of its axis.
    return nAxis + (fComponent < 0.0f ? 3 : 0);
}

// The normal flag outranks the vector, then Y is tested before X. Z is the fallback and its
// component is not read, so a zero vector also shows as "Z".
int CAssetMeshPane::RippleRow(const SMeshInfo& mesh)
{
    if (mesh.RippleDirectionIsNormal)
        return 0;
    if (!(mesh.RippleDirY == 0.0f))
        return 2;
    if (!(mesh.RippleDirX == 0.0f))
        return 1;
    return 3;
}

// Quads take four indices a face and triangles three, so 12 indices count as 3 quads or 4
// triangles. Anchors and instances are added into one figure, which is left out when it is zero.
QString CAssetMeshPane::StatisticsText(const CAssets::SMeshLod& lod, bool bQuads)
{
    const std::size_t nFaces = bQuads ? lod.QuadIndices.size() / 4 : lod.Indices.size() / 3;
    QString strText = QStringLiteral("V:%1  F:%2").arg(lod.Vertices.size()).arg(nFaces);
    const std::size_t nAnchors = lod.Anchors.size() + lod.m_vInstances.size();
    if (nAnchors > 0)
        strText += QStringLiteral("  A:%1").arg(nAnchors);
    return strText;
}

// Without a model the answer is false, so the statistics count triangles.
bool CAssetMeshPane::IsQuads() const
{
    return m_pModel != nullptr && m_pModel->IsLeafGeometryQuads();
}

// A missing library or a negative id gives -1 without a lookup.
int CAssetMeshPane::FindRecord(int nId) const
{
    return m_pAssets != nullptr && nId >= 0 ? m_pAssets->FindMeshIndex(nId) : -1;
}

// Fills the form from the record, whose index the caller must have checked. It expects m_bUpdating
// to be set on entry, since the setters below emit the same signals as a user's edit, and it
// leaves the flag set on return.
void CAssetMeshPane::ShowRecord(int nIndex)
{
    const CAssets::SMesh& mesh = Mesh(nIndex);
    // Neither kind is tied to a file on disk, so path, reload and transform settings are disabled
    // for both.
    const bool bFileless = mesh.Embedded || mesh.Collection;
    for (int k = 0; k < kLods; ++k)
    {
        const std::size_t i = std::size_t(k);
        // A record may hold fewer than kLods levels; the missing ones show an empty path.
        const QString strFile = i < mesh.m_vLods.size() ? QString::fromStdString(mesh.m_vLods[i].Filename) : QString();
        // An embedded mesh is marked in each row, a collection just in the rows whose level has
        // triangles.
        if (mesh.Embedded)
            m_apFilenames[i]->setText(tr("Embedded"));
        else if (mesh.Collection)
            m_apFilenames[i]->setText(LodHasTriangles(mesh, k) ? tr("<Embedded>") : QString());
        else
            m_apFilenames[i]->setText(strFile);
        m_apFilenames[i]->setEnabled(!bFileless);
        m_apReload[i]->setEnabled(!bFileless);
        // Unlike the path field and reload, browsing stays enabled for an embedded mesh; a
        // collection disables it.
        m_apBrowse[i]->setEnabled(!mesh.Collection);
        m_apExport[i]->setEnabled(LodHasTriangles(mesh, k));
    }
    // For a mesh without a file these four show their first or unchecked state instead of the
    // record's values.
    m_pwFixWinding->setChecked(!bFileless && mesh.FixWinding);
    m_pwFlipNormals->setChecked(!bFileless && mesh.FlipNormals);
    // A stored value outside the eight rows is pulled to the nearest one: 12 selects row 7.
    m_pwFlip->setCurrentIndex(bFileless ? 0 : std::clamp(int(mesh.Flip), 0, 7));
    m_pwOrient->setCurrentIndex(bFileless ? 0 : OrientRow(mesh.Orient));
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pwFixWinding), static_cast<QWidget*>(m_pwFlipNormals),
                             static_cast<QWidget*>(m_pwFlip), static_cast<QWidget*>(m_pwOrient)})
        pWidget->setEnabled(!bFileless);

    m_pwPreview->SetMesh(&mesh, 0, -1);
    // LodIndexChanged does nothing while the flag is set, so it is lowered for this one call,
    // which brings statistics and preview to the level already chosen in the combo. It must be
    // raised again before the fields below are filled.
    m_bUpdating = false;
    LodIndexChanged(m_pwLodCombo->currentIndex());
    m_bUpdating = true;

    m_pwWind->setCurrentIndex(WindRow(mesh.WindX, mesh.WindY, mesh.WindZ));
    m_pwRipple->setCurrentIndex(RippleRow(mesh));
    m_pSimpleAtDraft->setChecked(mesh.DraftIsSimple);
    // The cutout editor opens through the window; until it has one the button says why not.
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    const bool bEditor = pHost != nullptr && pHost->HasCutoutEditor();
    m_pMakeCutout->setEnabled(!mesh.Collection && bEditor);
    m_pMakeCutout->setToolTip(bEditor ? QString() : tr("The cutout editor is not built yet."));

    // Rebuilt for each record, because the shown mesh is left out of its own list. Adding "None"
    // to the empty combo selects it, so it remains the choice when MoreLodsMeshID matches no other
    // mesh. The ids are kept as item data, as rows shift with the mesh left out: with mesh 1
    // shown, mesh 2 sits in row 2 and mesh 0 in row 1.
    m_pMoreLods->clear();
    m_pMoreLods->addItem(tr("None"), -1);
    for (int i = 0; i < RecordCount(); ++i)
        if (i != nIndex)
        {
            m_pMoreLods->addItem(QString::fromStdString(Mesh(i).Name), Mesh(i).ID);
            if (Mesh(i).ID == mesh.MoreLodsMeshID)
                m_pMoreLods->setCurrentIndex(m_pMoreLods->count() - 1);
        }
    m_pwScale->setValue(double(mesh.Scale));
}

// Leaves the transform, wind and scale widgets at their last values. The statistics are formatted
// from an empty level, which gives zero counts.
void CAssetMeshPane::ShowNoRecord()
{
    m_pwPreview->SetMesh(nullptr, 0, -1);
    for (CMyLineEdit* pField : m_apFilenames)
        pField->clear();
    m_pMoreLods->clear();
    m_pwStats->setText(StatisticsText(CAssets::SMeshLod(), false));
}

// Runs from the combo's signal and directly from ShowRecord and SelectLod. The statistics need a
// current mesh that has the level, while the preview is told the level in either case.
void CAssetMeshPane::LodIndexChanged(int nLod)
{
    if (m_bUpdating)
        return;
    // A combo without a selection reports -1, so the sign has to be tested before the cast to an
    // unsigned index.
    if (m_pAssets != nullptr && m_nCurrent >= 0 && m_nCurrent < RecordCount() && nLod >= 0 &&
        std::size_t(nLod) < Current().m_vLods.size())
        m_pwStats->setText(StatisticsText(Current().m_vLods[std::size_t(nLod)], IsQuads()));
    m_pwPreview->SetLod(nLod);
}

// Sets the preview first, so that it gets the level even if m_bUpdating makes LodIndexChanged
// return early.
void CAssetMeshPane::SelectLod(int nLod)
{
    m_pwPreview->SetLod(nLod);
    // QComboBox emits currentIndexChanged just when the index really changes. If the combo is
    // already at 0 when a new mesh is chosen, SelectLod(0) would cause no signal, so the handler
    // is called directly to refresh the statistics.
    if (m_pwLodCombo->currentIndex() != nLod)
        m_pwLodCombo->setCurrentIndex(nLod);
    else
        LodIndexChanged(nLod);
}

// Takes the mesh from the preview alone; the file fields and statistics stay as they are, unlike
// in ShowNoRecord.
void CAssetMeshPane::ResetPreview()
{
    m_pwPreview->SetMesh(nullptr, 0, -1);
}

// The caller decides whether the preview is marked dirty; a repaint is requested and the form
// refreshed either way.
void CAssetMeshPane::IdleRefresh(bool bMarkPreviewDirty)
{
    if (bMarkPreviewDirty)
        m_pwPreview->MarkDirty();
    m_pwPreview->update();
    UpdateGUI();
}

void CAssetMeshPane::SlotAlignmentHelp(bool bOn)
{
    if (m_bUpdating)
        return;
    // The shared flag is set before the repaint is requested, and the choice is then stored for
    // the constructor to read next time.
    g_bShowAlignmentHelp = bOn;
    m_pwPreview->update();
    QSettings().setValue(QString::fromLatin1(kpszAlignmentKey), bOn);
}

void CAssetMeshPane::resizeEvent(QResizeEvent* pEvent)
{
    CAssetPane::resizeEvent(pEvent);
    // Keeps the preview at a fifth of the pane's height or more, replacing the minimum of 20 from
    // BuildForm: a pane 600 pixels high reserves 120. The minimum width is not changed.
    m_pwPreview->setMinimumHeight(height() / 5);
}
