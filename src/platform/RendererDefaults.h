#pragma once

#include <QByteArray>
#include <QThread>
#include <QtGlobal>

#include <algorithm>

namespace qv {

// How the app asks the scene graph and the OpenGL driver to draw. Both are read from the
// environment when the first window is made, so this runs before the application object; a value
// set from outside wins. The app and the cost report's empty-window floor both call it, so that
// the floor costs what a frame of the app's own costs the renderer.
inline void applyRendererDefaults()
{
    // The screens are flat layers drawn in painting order: a depth buffer would only add a depth
    // test and write to every pixel drawn, about a sixth of a live screen's frame on a software
    // renderer.
    if (!qEnvironmentVariableIsSet("QSG_NO_DEPTH_BUFFER"))
        qputenv("QSG_NO_DEPTH_BUFFER", "1");
    // Mesa's software renderer (llvmpipe) starts one raster thread per core and wakes every one
    // of them for every frame. A live screen's frame is a few thousand thin triangles on a
    // window that is mostly empty, so waking and joining eight threads cost more than the
    // drawing: two draw the same frames, at the same pace, for a sixth to a fifth less of the
    // whole app's CPU. Other drivers do not read this variable.
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", QByteArray::number(std::clamp(QThread::idealThreadCount(), 1, 2)));
    // A window's request for a frame waits 5 ms by default, on a timer of its own, to gather
    // the requests that follow it. A live frame's requests all come from one snapshot, in one
    // pass of the event loop, so the wait gathers nothing: it only wakes the main thread once
    // more for every frame (a sixth of its wake-ups with every pane on).
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}

} // namespace qv
