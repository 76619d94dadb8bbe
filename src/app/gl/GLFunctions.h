// The GL entry points the 3D view calls: the fixed-function API up to GL 1.3 (multitexturing and
// compressed textures included), resolved through the view's context. Everything in src/app/gl
// draws through one of these tables, made current by the view before it draws.
#pragma once

#include <QOpenGLFunctions_1_3>

#include "scene/ViewMaths.h"

namespace dravik {

using TGL = QOpenGLFunctions_1_3;

// What project and unproject need, as GL holds it now: the current modelview and projection
// matrices and the viewport.
TViewTransform CurrentViewTransform(TGL& gl);

// The current modelview matrix.
TMatrix CurrentModelview(TGL& gl);

}  // namespace dravik
