#include "forms/form_hooks.h"

namespace station {

void FormHooks::runFormCreate()
{
    if (m_created)
        return;
    m_created = true;
    FormCreate();
}

void FormHooks::runFormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    runHook(&FormHooks::FormDestroy);
}

} // namespace station
