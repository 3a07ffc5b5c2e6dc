// Build step: writes the target node's gizmo models into the data folder given on the command line.

#include "framework/ZelConsoleApp.h"
#include "nodes/structural/TargetGizmoMeshes.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <app_data folder>\n", argc > 0 ? argv[0] : "av_make_gizmo_meshes");
        return 2;
    }
    // Messages of the mesh writer go to the console.
    ZelConsoleApp app;
    return WriteTargetGizmoMeshes(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
