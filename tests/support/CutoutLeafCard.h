#pragma once

#include "assets/CAssets.h"
#include "gui/cutout/COptimalMeshDialog.h"
#include "tests/support/AssetPaneWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

// A leaf texture in the folder: an opaque ellipse on a transparent square.
inline QString WriteCutoutLeafTexture(const QTemporaryDir& folder)
{
    QImage image(128, 128, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(QColor(40, 140, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(34, 10, 60, 108));
    painter.end();
    const QString strPath = folder.filePath(QStringLiteral("leaf.png"));
    EXPECT_TRUE(image.save(strPath, "PNG"));
    return strPath;
}

// A material with the leaf texture and an embedded mesh drawn on it; the mesh's id.
inline int AddCutoutLeafCard(SAssetPaneWindow& app)
{
    CAssets& assets = app.Assets();
    CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("leaf", -1)];
    material.Maps[CAssets::SLOT_COLOR].TexFilename = WriteCutoutLeafTexture(app.m_folder).toStdString();
    const int nMaterial = material.ID;
    CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("card", -1)];
    mesh.Embedded = true;
    mesh.MaterialID = nMaterial;
    assets.RebuildIndexMaps();
    return mesh.ID;
}

// The shown window with a new tree holding the leaf card, selected in the mesh pane; the mesh's id.
inline int OpenCutoutLeafCardTree(SAssetPaneWindow& app)
{
    app.m_window.show();
    app.OpenNewTree(QStringLiteral("Card.avp"));
    const int nMeshId = AddCutoutLeafCard(app);
    app.m_window.ShowAssetInPane(2, nMeshId);
    return nMeshId;
}

// Opens the editor from the mesh pane's "Edit Mesh..." and runs fnInside in it; Done closes it,
// discarding what was not saved.
inline void EditCutoutFromMeshPane(SAssetPaneWindow& app, const std::function<void(COptimalMeshDialog&)>& fnInside)
{
    bool bRan = false;
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<COptimalMeshDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        bRan = true;
        fnInside(*pDialog);
        if (pDialog->IsChanged())
            QTimer::singleShot(0, [] {
                if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    for (QAbstractButton* pButton : pBox->buttons())
                        if (pButton->text().remove(QLatin1Char('&')) == QStringLiteral("Yes"))
                            pButton->click();
            });
        pDialog->findChild<QPushButton*>(QStringLiteral("m_pDone"))->click();
    });
    auto* pEdit = app.m_window.findChild<QPushButton*>(QStringLiteral("m_pMakeCutout"));
    ASSERT_NE(pEdit, nullptr);
    pEdit->click();
    EXPECT_TRUE(bRan);
}
