#include "KeepAwake.h"

namespace qv {

void KeepAwake::setHeld(const QString &holder, bool held)
{
    const bool before = isAwake();
    if (held)
        m_holders.insert(holder);
    else
        m_holders.remove(holder);
    if (before != isAwake()) {
        applyAwake(isAwake());
        emit awakeChanged(isAwake());
    }
}

} // namespace qv
