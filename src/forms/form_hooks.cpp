#include "forms/form_hooks.h"

namespace station {

void FormHooks::runFormCreate()
{
    if (m_created)
        return;
    m_created = true;
    try {
        FormCreate();
    } catch (...) {
        // The creation failed: the window goes without its FormDestroy (what FormCreate made
        // before failing is freed with the window's members and children).
        m_destroyed = true;
        throw;
    }
}

void FormHooks::runFormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    runHook(&FormHooks::FormDestroy);
}

} // namespace station
