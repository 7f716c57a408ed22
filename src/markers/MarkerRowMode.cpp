/*
 * Picks a marker row's mode, with edit mode taking precedence over the recording state.
 */
#include "MarkerRowMode.h"

namespace qv {

MarkerRowMode MarkerRowMode::of(bool isEditing, bool isRecording, bool recorderTakesIt)
{
    if (isEditing)
        return {true, Tap::Edit, QStringLiteral("pencil")};
    // Must come before the plain recording case so a refused text shows the warning symbol.
    if (isRecording && !recorderTakesIt)
        return {false, Tap::Send, QStringLiteral("exclamationmark.triangle.fill")};
    if (isRecording)
        return {false, Tap::Send, QStringLiteral("paperplane.fill")};
    return {false, Tap::None, QStringLiteral("lock")};
}

} // namespace qv
