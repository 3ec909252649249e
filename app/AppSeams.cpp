#include "app/AppSeams.h"

#include "core/draw/LapPlaneDraw.h"
#include "core/files/DesignFileSeams.h"
#include "core/geometry/GeometrySeams.h"
#include "ui/DocumentState.h"
#include "ui/Texture.h"

namespace {

// The program's own implementations; they live as long as the program.
CachedTextureBinding textureBinding;
GlLapPlaneDrawing lapPlaneDrawing;
DocumentStateGlobals documentState;

} // namespace

void installSeams()
{
    setSeam<TextureBindingSeam>(&textureBinding);
    setSeam<LapPlaneDrawingSeam>(&lapPlaneDrawing);
    // A new start begins a new design.
    designModified = false;
    currentDesignPath.clear();
    setSeam<DocumentStateSeam>(&documentState);
}

void removeSeams()
{
    setSeam<DocumentStateSeam>(nullptr);
    setSeam<LapPlaneDrawingSeam>(nullptr);
    setSeam<TextureBindingSeam>(nullptr);
}
